#pragma once

#include "controls/editFieldUndoableKeyChecker.h"

#include <QDialog>
#include <QImage>

#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace pax {

class beeper;
class EditFieldSelectAllable;
class TQdestination;
class TQdestinationList;

// The Set Status sheet: one user's status and public notes, editable when the local user may set
// them, and the local user's private note on him, always editable. It only returns what was
// changed; storing and sending is the caller's. Made for one init, then deleted.
class windowSetStatus : public QDialog {
public:
    using notesField = editFieldUndoableKeyCheckerMultiLine;

    // The directory and the beeper must outlive the dialog; lock is the picture of the locked
    // form (null: none).
    windowSetStatus(TQdestinationList& directory, const QString& myname, beeper& sound,
                    const QImage& lock, QWidget* parent = nullptr);
    ~windowSetStatus() override;

    // Whether myname may set the status and public notes of entry's user: always his own, and
    // anybody's whose "p" (";"-joined, any letter case) does not name him.
    static bool canUpdateOf(const TQdestination& entry, const QString& myname);
    // The first n characters of text; a character outside the BMP counts as one and is never cut.
    static QString firstCharacters(const QString& text, qsizetype n);

    // Runs the dialog modally; empty: exec(). Tests answer the shown dialog here.
    std::function<void(windowSetStatus&)> runSeam;

    // Fills the dialog for name, shows it modally at parent's top left and returns whether OK
    // closed it. The results are written only as the change flags say. A name without an entry
    // opens nothing and gives false.
    bool init(QWidget* parent, const QString& name, QString& status, QString& notes,
              QString& privateNotes, bool& doPublic, bool& doPrivate);

    bool canUpdate() const { return m_canUpdate; }
    QComboBox* status_cb() const { return m_status_cb; }
    QLineEdit* status_txt() const { return m_status_txt; }
    notesField* notesCanUpdate_txt() const { return m_notesCanUpdate_txt; }
    EditFieldSelectAllable* notesCantUpdate_txt() const { return m_notesCantUpdate_txt; }
    notesField* privateNotes_txt() const { return m_privateNotes_txt; }
    QLabel* name_txt() const { return m_name_txt; }
    QLabel* lock_pic() const { return m_lock_pic; }
    QPushButton* OK_but() const { return m_OK_but; }
    QPushButton* cancel_but() const { return m_cancel_but; }

    static constexpr qsizetype kStatusLength = 32;

private:
    void buildControls(const QImage& lock);
    QLabel* label(const QString& text, QRect place, Qt::Alignment alignment);
    notesField* notesEditor(QRect place);
    void fill(const TQdestination& entry);
    void fillEditable(const TQdestination& entry);
    void fillLocked(const TQdestination& entry);
    void status_cb_TextChanged(const QString& text);
    void publicChanged();
    void privateChanged();

    TQdestinationList& m_directory;
    QString m_myname;
    beeper& m_beeper;
    QComboBox* m_status_cb = nullptr;
    QLineEdit* m_status_txt = nullptr;
    notesField* m_notesCanUpdate_txt = nullptr;
    EditFieldSelectAllable* m_notesCantUpdate_txt = nullptr;
    notesField* m_privateNotes_txt = nullptr;
    QLabel* m_name_txt = nullptr;
    QLabel* m_lock_pic = nullptr;
    QPushButton* m_OK_but = nullptr;
    QPushButton* m_cancel_but = nullptr;

    bool m_canUpdate = false;
    bool m_doPublic = false;
    bool m_doPrivate = false;
    bool m_initializing = false;
    bool m_ok = false;
    QString m_oldStatus;
};

} // namespace pax
