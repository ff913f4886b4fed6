#pragma once

#include <QDialog>
#include <memory>

class QFileSystemModel;
class Variaveis;
namespace Ui {
class frm_sel_path;
}

// Picks a folder (the backup screen's destination).
class frm_sel_path : public QDialog {
    Q_OBJECT
public:
    explicit frm_sel_path(Variaveis& ctx, QWidget* parent = nullptr);
    ~frm_sel_path() override;

    // The folder chosen, as Label1(1) shows it.
    QString Caminho() const;
    // Moves to a drive (a root of the file system); an unreadable one shows the
    // message and goes back to the first drive.
    void Drive1_Change(const QString& drive);
    void Dir1_Change(const QString& pasta);

signals:
    // OK: the folder the caller copies into its field.
    void Escolhido(const QString& pasta);

private:
    Variaveis& ctx_;
    std::unique_ptr<Ui::frm_sel_path> ui;
    QFileSystemModel* pastas_;
    QString primeiroDrive_;
};
