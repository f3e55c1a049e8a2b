/*
 * Carries a status change from the Set Status dialog to the directory and the roster messenger.
 * The dialog hands back its edits through output variables and two flags; a private note is
 * written straight to the directory's private notes, while a public change goes through
 * sendStatus. Without a context or a directory neither path does anything.
 */
#include "ui/main/windowMain.h"

#include "controls/beeper.h"
#include "controls/modalRun.h"
#include "node/TQdestinationList.h"
#include "roster/rosterStatusChange.h"
#include "ui/main/windowMainContext.h"
#include "ui/main/windowSetStatus.h"

#include <QPointer>

#include <memory>

namespace pax {

void windowMainContext::runSetStatus(windowSetStatus& dialog) {
    runModal<windowSetStatus>(dialog, {});
}

beeper& windowMainContext::keyBeeper() {
    return applicationBeeper();
}

void windowMain::sendStatus(const QString& name, const QString& status, const QString& notes,
                            bool setNotes) {
    if (!m_context || !m_directory) {
        return;
    }
    // The roster brings the user's row up to date as the directory's observer.
    changeStatusOf(*m_directory, m_context->rosterMessenger(), m_context->myname(),
                   m_context->clock(), name, status, notes, setNotes);
}

void windowMain::showUpdateStatus(const QString& name) {
    if (!m_context || !m_directory || !m_directory->destination(name)) {
        return;
    }
    // One Set Status dialog at a time.
    if (auto* open = findChild<windowSetStatus*>(); open && open->isVisible()) {
        open->raise();
        open->activateWindow();
        return;
    }
    if (m_context->inBackground()) {
        m_context->bringAppToFront(this);
    }
    QString status, notes, privateNote;
    bool doPublic = false, doPrivate = false;
    QPointer<windowMain> self(this);
    TQdestinationList& directory = *m_directory;
    // Deleted here, or with the window should the program end while the dialog runs.
    QPointer<windowSetStatus> dialog(new windowSetStatus(
        directory, m_context->myname(), m_context->keyBeeper(), m_context->lockPicture(), this));
    // The context is captured by value, so running the dialog does not read the window's member
    // again.
    dialog->runSeam = [context = m_context](windowSetStatus& shown) {
        context->runSetStatus(shown);
    };
    const bool ok = dialog->init(this, name, status, notes, privateNote, doPublic, doPrivate);
    delete dialog.data();
    // The dialog ran an event loop, in which the window may have been destroyed or given another
    // directory. The window pointer is tested before m_directory is read, since that read needs a
    // living window.
    if (!ok || !self || m_directory != &directory) {
        return;
    }
    if (doPrivate) {
        directory.privateNotes().writeNote(name, privateNote);
    }
    // The two flags are independent: editing just the private note changes no status and sends
    // nothing.
    if (doPublic) {
        sendStatus(name, status, notes, true);
    }
}

} // namespace pax
