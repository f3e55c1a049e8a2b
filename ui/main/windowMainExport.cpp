// The roster export: the rows as the list shows them, in its order, as tab-separated lines.

#include "controls/modalRun.h"
#include "core/Clock.h"
#include "ui/main/lbKnownCell.h"
#include "ui/main/listCells.h"
#include "ui/main/windowMain.h"
#include "ui/main/windowMainContext.h"

#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>

namespace pax {

namespace {

const QString kHeading = QStringLiteral("Status\tName\tNotes\tDate");

// A field never breaks its line or the columns.
QString exportField(QString text) {
    for (const QChar separator : {u'\t', u'\r', u'\n'}) {
        text.replace(separator, u' ');
    }
    return text;
}

// The user's documents folder when there is one, else the home folder: never the folder the
// program happened to be started from.
QString exportFolder() {
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!documents.isEmpty() && QFileInfo(documents).isDir()) {
        return documents;
    }
    return QDir::homePath();
}

QString firstLine(const QString& text) {
    const qsizetype end = text.indexOf(QRegularExpression(QStringLiteral("[\r\n]")));
    return end < 0 ? text : text.left(end);
}

} // namespace

// Read in one pass: nothing can change the rows under it.
QStringList windowMain::exportLines() const {
    QStringList lines;
    const QTableWidget& list = *m_users;
    for (int row = 0; row < list.rowCount(); ++row) {
        lines.append(QStringList({exportField(listCells::text(list, row, kColumnStatus)),
                                  exportField(listCells::text(list, row, kColumnName)),
                                  exportField(firstLine(listCells::text(list, row, kColumnNotes))),
                                  exportField(listCells::text(list, row, kColumnDate))})
                         .join(u'\t'));
    }
    return lines;
}

// "Paxtell Export " and today's short date; a date written with "/" would name a folder. The
// dialog adds ".txt", the extension of a text file here.
QString windowMain::proposedExportName() const {
    const QDate today = m_context
                            ? QDateTime::fromSecsSinceEpoch(m_context->clock().utcSeconds()).date()
                            : QDate::currentDate();
    QString date = QLocale().toString(today, QLocale::ShortFormat);
    date.replace(u'/', u'-');
    return QStringLiteral("Paxtell Export ") + date;
}

// The lines are taken before the dialog opens: the file holds the roster as it was when Export
// was chosen.
void windowMain::doExport() {
    const QStringList lines = exportLines();
    QFileDialog dialog(this, QStringLiteral("Export"), exportFolder());
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.selectFile(proposedExportName() + QStringLiteral(".txt"));
    runModal(dialog, saveDialogSeam);
    if (dialog.result() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return;
    }
    writeExport(dialog.selectedFiles().constFirst(), lines);
}

// All or nothing: a failed write leaves no partial file and says so.
void windowMain::writeExport(const QString& path, const QStringList& lines) {
    QSaveFile file(path);
    bool written = file.open(QIODevice::WriteOnly | QIODevice::Text);
    for (const QString& line : QStringList(kHeading) + lines) {
        written = written && file.write((line + u'\n').toUtf8()) >= 0;
    }
    written = written && file.commit();
    if (!written) {
        const QString reason = file.errorString();
        file.cancelWriting();
        if (m_context) {
            m_context->showAlert(QStringLiteral("The roster could not be exported."),
                                 QStringLiteral("%1: %2").arg(path, reason));
        }
    }
}

} // namespace pax
