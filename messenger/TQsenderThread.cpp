/*
 * Puts off a send to the event loop: start copies the arguments into a shared object, and
 * Event_Run later hands them to the messenger's send. The messenger is held weakly, so a waiting
 * send does not keep it alive, while the attacher and the extras are shared and do stay alive.
 */
#include "messenger/TQsenderThread.h"

#include "core/Dictionary.h"
#include "messenger/TQmessenger.h"
#include "net/TQtransferProgress.h"
#include "node/TQnode.h"

#include <QTimer>

namespace pax {

void TQsenderThread::start(std::weak_ptr<TQmessenger> messenger, const QString& messageID,
                           const QString& text, const QStringList& destinations,
                           TQtransferProgress* progress, std::shared_ptr<TQattacher> attacher,
                           std::shared_ptr<Dictionary> extras, qint32 folderAfterSend) {
    auto thread = std::make_shared<TQsenderThread>();
    thread->messenger = std::move(messenger);
    thread->messageID = messageID;
    thread->text = text;
    thread->destinations = destinations;
    thread->progress = progress;
    thread->attacher = std::move(attacher);
    thread->extras = std::move(extras);
    thread->folderAfterSend = folderAfterSend;
    // The lambda's copy of the pointer becomes the sole owner once start returns; without it the
    // object would be gone before Event_Run.
    QTimer::singleShot(0, [thread] { thread->Event_Run(); });
}

void TQsenderThread::Event_Run() {
    const auto sender = messenger.lock();
    if (!sender) {
        return;
    }
    if (!sender->node().destinationList()) {
        if (sender->systemBeep) {
            sender->systemBeep();
        }
        return;
    }
    sender->send(messageID, text, destinations, progress.data(), attacher.get(), extras.get(),
                 folderAfterSend);
}

} // namespace pax
