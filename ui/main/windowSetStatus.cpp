/*
 * Runs the dialog in which a user's status, notes and private notes are edited, and returns the
 * edits to the caller. The constructor builds the controls for two forms, an editable and a locked
 * one, stacked in the same places; init picks the form by the local user's rights, fills it, runs
 * it modally and reads the fields back. Edits to the public fields and to the private note set
 * separate flags, so the caller can store one without the other. Filling the fields fires the same
 * signals as typing, so an initializing flag keeps it from counting as an edit. Nothing is stored
 * in the directory here.
 */
#include "ui/main/windowSetStatus.h"

#include "controls/EditFieldSelectAllable.h"
#include "controls/beeper.h"
#include "controls/modalRun.h"
#include "controls/systemFont.h"
#include "core/TextCompare.h"
#include "core/list.h"
#include "core/listUtilities.h"
#include "node/TQdestination.h"
#include "node/TQdestinationList.h"
#include "roster/rosterData.h"
#include "roster/rosterStatusChange.h"
#include "ui/main/DestStatusStuff.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>

namespace pax {

namespace {

const QString kSeparator = QStringLiteral(";");
// Kept out of the status and both editable notes fields: the notes editors get it through their
// init, the combo box is filtered in status_cb_TextChanged.
const QChar kRefused = u'|';

} // namespace

windowSetStatus::windowSetStatus(TQdestinationList& directory, const QString& myname, beeper& sound,
                                 const QImage& lock, QWidget* parent)
    : QDialog(parent, Qt::Sheet | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      m_directory(directory), m_myname(myname), m_beeper(sound) {
    setWindowTitle(QStringLiteral("Set Status"));
    setFixedSize(398, 311);
    setFont(systemFontAt(12));
    buildControls(lock);
}

windowSetStatus::~windowSetStatus() = default;

QLabel* windowSetStatus::label(const QString& text, QRect place, Qt::Alignment alignment) {
    auto* made = new QLabel(text, this);
    made->setTextFormat(Qt::PlainText);
    made->setAlignment(alignment);
    made->setGeometry(place);
    return made;
}

windowSetStatus::notesField* windowSetStatus::notesEditor(QRect place) {
    auto* field = new notesField(this);
    field->setGeometry(place);
    field->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    field->setBeeper(m_beeper);
    field->init(true, QString(kRefused));
    return field;
}

void windowSetStatus::buildControls(const QImage& lock) {
    m_status_cb = new QComboBox(this);
    m_status_cb->setObjectName(QStringLiteral("status_cb"));
    m_status_cb->setEditable(true);
    // Without this, Qt would complete typed text to one of the choices, and a free status that
    // begins like a choice would be hard to enter.
    m_status_cb->setCompleter(nullptr);
    // Pressing Enter must not add the typed text to the choices.
    m_status_cb->setInsertPolicy(QComboBox::NoInsert);
    m_status_cb->setGeometry(66, 42, 312, 21);
    connect(m_status_cb, &QComboBox::editTextChanged, this,
            &windowSetStatus::status_cb_TextChanged);

    // A sibling of the combo box, never inside it: it stays visible while the box is hidden.
    m_status_txt = new QLineEdit(this);
    m_status_txt->setObjectName(QStringLiteral("status_txt"));
    m_status_txt->setReadOnly(true);
    m_status_txt->setGeometry(66, 42, 312, 21);

    m_notesCanUpdate_txt = notesEditor(QRect(66, 77, 312, 80));
    m_notesCanUpdate_txt->setObjectName(QStringLiteral("notesCanUpdate_txt"));
    connect(m_notesCanUpdate_txt, &QPlainTextEdit::textChanged, this,
            &windowSetStatus::publicChanged);

    m_notesCantUpdate_txt = new EditFieldSelectAllable(this);
    m_notesCantUpdate_txt->setObjectName(QStringLiteral("notesCantUpdate_txt"));
    m_notesCantUpdate_txt->setReadOnly(true);
    m_notesCantUpdate_txt->setFrameShape(QFrame::NoFrame);
    m_notesCantUpdate_txt->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_notesCantUpdate_txt->setGeometry(66, 78, 312, 80);

    m_privateNotes_txt = notesEditor(QRect(66, 174, 312, 80));
    m_privateNotes_txt->setObjectName(QStringLiteral("privateNotes_txt"));
    connect(m_privateNotes_txt, &QPlainTextEdit::textChanged, this,
            &windowSetStatus::privateChanged);

    const Qt::Alignment right = Qt::AlignRight | Qt::AlignTop;
    label(QStringLiteral("Status:"), QRect(12, 43, 47, 20), Qt::AlignRight | Qt::AlignVCenter);
    label(QStringLiteral("Notes:"), QRect(7, 77, 52, 20), right);

    m_OK_but = new QPushButton(QStringLiteral("OK"), this);
    m_OK_but->setObjectName(QStringLiteral("OK_but"));
    m_OK_but->setGeometry(309, 271, 69, 20);
    m_OK_but->setDefault(true);
    // Stays disabled until publicChanged or privateChanged reports an edit.
    m_OK_but->setEnabled(false);
    connect(m_OK_but, &QPushButton::clicked, this, [this] {
        // Set on this path alone, so Cancel or closing the dialog leaves init returning false.
        m_ok = true;
        accept();
    });
    m_cancel_but = new QPushButton(QStringLiteral("Cancel"), this);
    m_cancel_but->setObjectName(QStringLiteral("cancel_but"));
    m_cancel_but->setGeometry(228, 271, 69, 20);
    connect(m_cancel_but, &QPushButton::clicked, this, &QDialog::reject);

    m_name_txt = label(QStringLiteral("$1: status updated on $2"), QRect(20, 14, 337, 20),
                       Qt::AlignLeft | Qt::AlignVCenter);
    m_name_txt->setObjectName(QStringLiteral("name_txt"));

    m_lock_pic = new QLabel(this);
    m_lock_pic->setObjectName(QStringLiteral("lock_pic"));
    m_lock_pic->setGeometry(366, 18, 20, 20);
    m_lock_pic->setFocusPolicy(Qt::NoFocus);
    if (!lock.isNull()) {
        m_lock_pic->setPixmap(QPixmap::fromImage(lock));
    }
    m_lock_pic->hide();

    auto* privateLabel = label(QStringLiteral("Private Notes:"), QRect(7, 176, 52, 50), right);
    privateLabel->setWordWrap(true);

    // Both forms share one chain; Qt passes over the hidden controls when tabbing.
    setTabOrder(m_status_cb, m_notesCanUpdate_txt);
    setTabOrder(m_notesCanUpdate_txt, m_notesCantUpdate_txt);
    setTabOrder(m_notesCantUpdate_txt, m_privateNotes_txt);
    setTabOrder(m_privateNotes_txt, m_OK_but);
    setTabOrder(m_OK_but, m_cancel_but);
}

bool windowSetStatus::canUpdateOf(const TQdestination& entry, const QString& myname) {
    return maySetStatusOf(entry, myname);
}

// Cuts text to n characters, counting a surrogate pair as one so that it is never split. For "a",
// a pair and "b" with n = 2, end goes 0, 1, 3 and three code units are returned. A lone surrogate
// counts as one, and a shorter text comes back whole.
QString windowSetStatus::firstCharacters(const QString& text, qsizetype n) {
    qsizetype end = 0;
    for (qsizetype counted = 0; end < text.size() && counted < n; ++counted) {
        const bool pair = text.at(end).isHighSurrogate() && end + 1 < text.size() &&
                          text.at(end + 1).isLowSurrogate();
        end += pair ? 2 : 1;
    }
    return text.left(end);
}

// Returns false for an unknown name without showing anything. Meant for one run per dialog: the
// choices are appended to the combo box, and neither m_ok nor the change flags are reset here.
bool windowSetStatus::init(QWidget* parent, const QString& name, QString& status, QString& notes,
                           QString& privateNotes, bool& doPublic, bool& doPrivate) {
    const auto entry = m_directory.destination(name);
    if (!entry) {
        return false;
    }
    m_initializing = true;
    // Settled before fill, which chooses the form by it; m_oldStatus must be read before fill as
    // well, since both forms show it.
    m_canUpdate = canUpdateOf(*entry, m_myname);
    m_privateNotes_txt->setPlainText(m_directory.privateNotes().get(name).toText());
    m_oldStatus = entry->getData(rosterKeys::status);
    fill(*entry);
    m_initializing = false;

    if (parent) {
        if (parentWidget() != parent) {
            // Passing the window flags again keeps the dialog a window of its own; setParent
            // without them would embed it in the parent.
            setParent(parent, windowFlags());
        }
        move(parent->window()->geometry().topLeft());
        setWindowModality(Qt::WindowModal);
    }
    runModal<windowSetStatus>(*this, runSeam);

    // The outputs are filled after Cancel too if something was edited, so the caller must check
    // the returned value before using them.
    if (m_canUpdate && m_doPublic) {
        doPublic = true;
        // The length limit is applied here, not during typing, so the box may show more than is
        // returned.
        status = firstCharacters(m_status_cb->currentText(), kStatusLength);
        notes = m_notesCanUpdate_txt->toPlainText();
    }
    if (m_doPrivate) {
        doPrivate = true;
        privateNotes = m_privateNotes_txt->toPlainText();
    }
    hide();
    return m_ok;
}

void windowSetStatus::fill(const TQdestination& entry) {
    // One pass: a name holding "%2" or "$2" keeps it. A user who never set a status has no date
    // to tell.
    const QString date = DestStatusStuff::getLastUpdatedDate(entry);
    m_name_txt->setText(date.isEmpty()
                            ? entry.name
                            : QStringLiteral("%1: status updated on %2").arg(entry.name, date));
    if (m_canUpdate) {
        fillEditable(entry);
    } else {
        fillLocked(entry);
    }
}

void windowSetStatus::fillEditable(const TQdestination& entry) {
    m_OK_but->setText(QStringLiteral("Update"));
    const list choices = listUtilities::splitList(entry.getData(rosterKeys::choices), kSeparator);
    for (qsizetype i = 0; i < choices.len(); ++i) {
        m_status_cb->addItem(choices.get(i).toText());
    }
    // Must follow the filling of the list, because adding the first item to an empty combo box
    // makes it the current text. The old status need not be among the choices.
    m_status_cb->setEditText(m_oldStatus);
    m_status_txt->hide();
    m_notesCanUpdate_txt->setPlainText(entry.getData(rosterKeys::notes));
    m_notesCanUpdate_txt->show();
    m_notesCantUpdate_txt->hide();
}

void windowSetStatus::fillLocked(const TQdestination& entry) {
    // Qt takes a tooltip that looks like HTML for rich text: the name is escaped inside a
    // rich text of our own, so it always shows as written.
    const QString tip = QStringLiteral("You have not been granted privileges to edit ") +
                        entry.name + QStringLiteral("'s status.");
    m_lock_pic->setToolTip(QStringLiteral("<qt>") + tip.toHtmlEscaped() + QStringLiteral("</qt>"));
    m_lock_pic->show();
    m_status_cb->hide();
    m_status_txt->setText(m_oldStatus);
    m_status_txt->show();
    m_notesCanUpdate_txt->hide();
    m_notesCantUpdate_txt->setPlainText(entry.getData(rosterKeys::notes));
    m_notesCantUpdate_txt->show();
    // In the locked form the private notes are the one field that can still be edited.
    m_privateNotes_txt->setFocus();
}

void windowSetStatus::status_cb_TextChanged(const QString& text) {
    if (m_initializing) {
        return;
    }
    // Runs before the filter, so even a refused character counts as an edit and enables the
    // button.
    publicChanged();
    if (!text.contains(kRefused)) {
        return;
    }
    QLineEdit* edit = m_status_cb->lineEdit();
    // Moves the caret back by the number of refused characters before it: in "ab|c" with the caret
    // at 3, one is removed, giving "abc" and caret 2.
    const int caret =
        edit->cursorPosition() - int(text.left(edit->cursorPosition()).count(kRefused));
    QString kept = text;
    kept.remove(kRefused);
    // This calls the slot again, but the text now holds no refused character, so the inner call
    // ends at the test above. It also moves the caret to the end, which is why the position is set
    // afterwards.
    m_status_cb->setEditText(kept);
    edit->setCursorPosition(caret);
    m_beeper.beep();
}

// Does not compare with the old values: typing a character and deleting it again still counts as a
// change.
void windowSetStatus::publicChanged() {
    if (!m_initializing) {
        m_doPublic = true;
        m_OK_but->setEnabled(true);
    }
}

// Works in the locked form as well, where this is what enables the button.
void windowSetStatus::privateChanged() {
    if (!m_initializing) {
        m_doPrivate = true;
        m_OK_but->setEnabled(true);
    }
}

} // namespace pax
