#pragma once

#include <QString>
#include <QStringList>

#include <memory>

namespace pax {

class Files;
class windowRebuild;

// Repairs the message stores of a data folder before they are opened: an envelope without its
// message goes; a message whose envelope is missing or unreadable, or which does not read back
// itself, is set aside in "Rebuilt Items" (under another name when that one is taken, so no file
// is lost) and its envelope goes. The record types must be registered. The notice may be null;
// given one, the files are looked at one per step of the notice's run.
class storeRebuild {
public:
    storeRebuild(std::shared_ptr<Files> files, windowRebuild* notice);
    void run(const QString& dataFolder);

private:
    enum class Pass { Envelopes, Messages };

    // One file of the current pass, the next pass begun when one ends; false when none remain.
    bool step();
    void checkEnvelope(const QString& name);
    void checkMessage(const QString& name);
    // Moves the message file into the rebuilt folder; it stays where it is if that fails.
    void setAside(const QString& name);
    void stepDone();

    std::shared_ptr<Files> m_files;
    windowRebuild* m_notice;
    QString m_envelopes, m_messages, m_rebuilt;
    Pass m_pass = Pass::Envelopes;
    QStringList m_names; // the current pass's folder, listed when the pass began
    qsizetype m_next = -1;
};

} // namespace pax
