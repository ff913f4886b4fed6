#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <map>
#include <vector>

// A workstation's journal: one line per event, each written and flushed to disk before the
// workstation goes on. Fields are tab-separated:
//   I                          the workstation (re)started
//   T kind number content      a save about to start (number "-" for a new document)
//   A kind number content ms when   the program acknowledged that save (its number, its time,
//                              the moment of the answer in ms since the epoch)
//   F kind error-kind text when   the save failed with that error
//   R kind reason              the save was refused by one of the program's rules
//   L read-kind ms             a read, a report or a backup finished
// content is the document's lines sorted by material: "cod:qty[:d]" joined by ";".
class Journal {
public:
    explicit Journal(const QString& path);
    ~Journal();
    Journal(const Journal&) = delete;
    Journal& operator=(const Journal&) = delete;
    void write(const QStringList& fields);

private:
    int fd_ = -1;
};

// What the journals say, read back for the proof.
struct Events {
    struct Doc {
        bool acked = false;
        QString content;     // as last acknowledged
        QStringList pending; // saves begun after that and never acknowledged
        int newAcks = 0;     // acknowledgements of a new document with this number
    };
    std::map<QString, Doc> docs;                        // key: kind + "/" + number
    std::map<QString, std::vector<QString>> unresolved; // new documents never acknowledged, by kind
    std::map<QString, int> saves;                       // acknowledged, by kind
    std::map<QString, int> newSaves;                    // acknowledged new documents, by kind
    std::map<QString, int> errors;                      // failures and refusals, by kind
    std::map<QString, int> reads;
    std::vector<double> saveMs;
    std::vector<std::pair<qint64, double>> answered; // moment and time of each save
    std::vector<qint64> failedAt; // moments of the failures and connection messages
    int starts = 0;
};

// Reads every journal into one set of events; each workstation re-saves only its own documents,
// so the order within its journal is the order of its saves.
Events readJournals(const QStringList& paths);
