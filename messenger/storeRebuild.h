#pragma once

#include <QString>

#include <memory>

namespace pax {

class Files;
class windowRebuild;

// Repairs the message stores of a data folder before they are opened: an envelope without its
// message goes; a message whose envelope is missing or unreadable, or which does not read back
// itself, is set aside in "Rebuilt Items" (under another name when that one is taken, so no file
// is lost) and its envelope goes. The record types must be registered. The notice may be null.
class storeRebuild {
public:
    storeRebuild(std::shared_ptr<Files> files, windowRebuild* notice);
    void run(const QString& dataFolder);

private:
    void envelopePass();
    void messagePass();
    // Moves the message file into the rebuilt folder; it stays where it is if that fails.
    void setAside(const QString& name);
    void stepDone();

    std::shared_ptr<Files> m_files;
    windowRebuild* m_notice;
    QString m_envelopes, m_messages, m_rebuilt;
};

} // namespace pax
