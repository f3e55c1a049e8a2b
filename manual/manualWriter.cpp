// Turns the user manual's Markdown text into the PDF the Help menu opens, with Qt's own PDF
// writer: manualWriter <manual.md> <manual.pdf>. Exits with 1, saying why, when it cannot.

#include <QFile>
#include <QGuiApplication>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QSaveFile>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextStream>
#include <QTextTable>

namespace {

// Room above each heading, which Markdown alone leaves tight against the text before it, and
// tables ruled with single lines.
void tidy(QTextDocument& document) {
    const QList<QTextFrame*> frames = document.rootFrame()->childFrames();
    for (QTextFrame* frame : frames) {
        if (auto* table = qobject_cast<QTextTable*>(frame)) {
            QTextTableFormat format = table->format();
            format.setBorderCollapse(true);
            format.setBorder(0.5);
            format.setCellPadding(3);
            table->setFormat(format);
        }
    }
    QTextCursor cursor(&document);
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        QTextBlockFormat format = block.blockFormat();
        if (format.headingLevel() > 1) {
            format.setTopMargin(format.headingLevel() == 2 ? 18 : 10);
            format.setBottomMargin(4);
            cursor.setPosition(block.position());
            cursor.setBlockFormat(format);
        }
    }
}

int fail(const QString& why) {
    QTextStream(stderr) << "manualWriter: " << why << '\n';
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    // No screen is needed, only fonts.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 3) {
        return fail(QStringLiteral("usage: manualWriter <manual.md> <manual.pdf>"));
    }
    QFile source(arguments[1]);
    if (!source.open(QIODevice::ReadOnly)) {
        return fail(QStringLiteral("cannot read %1").arg(arguments[1]));
    }
    QTextDocument manual;
    QFont body(QStringLiteral("DejaVu Sans"));
    body.setStyleHint(QFont::SansSerif);
    body.setPointSizeF(10.5);
    manual.setDefaultFont(body);
    manual.setMarkdown(QString::fromUtf8(source.readAll()));
    tidy(manual);

    // Written whole or not at all: a build cut short leaves no half manual behind.
    QSaveFile target(arguments[2]);
    if (!target.open(QIODevice::WriteOnly)) {
        return fail(QStringLiteral("cannot write %1").arg(arguments[2]));
    }
    {
        QPdfWriter pdf(&target);
        pdf.setTitle(QStringLiteral("Paxtell 2 Manual"));
        pdf.setCreator(QStringLiteral("Paxtell"));
        pdf.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                      QMarginsF(20, 20, 20, 20), QPageLayout::Millimeter));
        manual.print(&pdf);
    }
    if (!target.commit()) {
        return fail(QStringLiteral("cannot write %1").arg(arguments[2]));
    }
    return 0;
}
