#pragma once

#include <QObject>
#include <functional>
#include <map>

class QWidget;

// Key preview: the screen sees the key before the focused field. Each screen names
// the keys it handles; Enter may act as Tab (moves to the next field in tab order).
class KeyPreview : public QObject {
    Q_OBJECT
public:
    explicit KeyPreview(QWidget* screen, bool enterAsTab = true);
    // Qt key (Qt::Key_F5, Qt::Key_Escape ...) -> action. The key is consumed.
    void on(int key, std::function<void()> action);
    // Runs after Enter has moved the focus (the login also checks its fields then).
    void afterEnter(std::function<void()> action);
    void setEnterAsTab(bool on) { enterAsTab_ = on; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* screen_;
    bool enterAsTab_;
    std::map<int, std::function<void()>> actions_;
    std::function<void()> afterEnter_;
};
