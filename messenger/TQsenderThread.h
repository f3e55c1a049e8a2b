#pragma once

#include <QPointer>
#include <QString>
#include <QStringList>

#include <memory>

namespace pax {

class Dictionary;
class TQattacher;
class TQmessenger;
class TQtransferProgress;

// One asynchronous send: the arguments of a sendAsync call, run as the messenger's send on the
// next turn of the event loop (no thread of its own: everything shares the one loop). Nobody
// keeps it; a messenger or progress display gone by then is skipped.
class TQsenderThread {
public:
    static void start(std::weak_ptr<TQmessenger> messenger, const QString& messageID,
                      const QString& text, const QStringList& destinations,
                      TQtransferProgress* progress, std::shared_ptr<TQattacher> attacher,
                      std::shared_ptr<Dictionary> extras, qint32 folderAfterSend);

protected:
    // After the node dropped its directory (the end of shutdown) the send only beeps: it must
    // end without touching the stores.
    void Event_Run();

    std::weak_ptr<TQmessenger> messenger;
    QString messageID;
    QString text;
    QStringList destinations;
    QPointer<TQtransferProgress> progress;
    std::shared_ptr<TQattacher> attacher;
    std::shared_ptr<Dictionary> extras;
    qint32 folderAfterSend = 0;
};

} // namespace pax
