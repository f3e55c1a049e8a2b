#include "ui/main/WindowLog.h"

#include "core/reportFailures.h"
#include "platform/Files.h"
#include "storage/preferences.h"
#include "ui/main/designedPlace.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QTextCursor>
#include <QVBoxLayout>

#include <array>

namespace pax {

namespace {

// The pop-up's rows in order, with the logger threshold each one sets.
constexpr std::array<qint32, 5> kRowLevels = {0, 3, 4, 5, 6};
const std::array<QString, 5> kRowCaptions = {QStringLiteral("Off"), QStringLiteral("Errors"),
                                             QStringLiteral("Standard"), QStringLiteral("Detailed"),
                                             QStringLiteral("Debugging")};
const QString kLogLevelKey = QStringLiteral("logLevel");

// The logger's view of log_txt. Lines end with a carriage return in the log; the text field
// keeps paragraphs, so text() gives them back with the same line end. Length and trimming go
// through the document, so a line added to a full log lays out only what changed.
class plainTextLogField : public LogField {
public:
    explicit plainTextLogField(QPlainTextEdit& edit) : m_edit(edit) {}

    QString text() const override {
        return m_edit.toPlainText().replace(QLatin1Char('\n'), QLatin1Char('\r'));
    }
    void setText(const QString& text) override { m_edit.setPlainText(text); }
    void appendText(const QString& text) override {
        QTextCursor cursor = m_edit.textCursor();
        cursor.movePosition(QTextCursor::End);
        cursor.insertText(text);
        m_edit.setTextCursor(cursor); // the newest line comes into view
    }
    // The document counts one separator after its last paragraph that the text lacks.
    qsizetype textLength() const override { return m_edit.document()->characterCount() - 1; }
    void trimFront(qsizetype keep) override {
        qsizetype cut = textLength() - keep;
        if (cut <= 0) {
            return;
        }
        if (m_edit.document()->characterAt(int(cut)).isLowSurrogate()) {
            ++cut;
        }
        QTextCursor cursor(m_edit.document());
        cursor.setPosition(int(cut), QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
    }

private:
    QPlainTextEdit& m_edit;
};

} // namespace

WindowLog::WindowLog(services context, QWidget* parent)
    : winStateWindow(context.screens, parent), m_context(std::move(context)) {
    if (!m_context.files) {
        m_context.files = defaultFiles();
    }
    setWindowTitle(QStringLiteral("Log"));
    setMinimumSize(400, 150);
    buildControls();
    setGeometry(designedPlace(screens(), QSize(468, 220)));
    initializeWinState(m_context.winStates, stateName);
    loadFile();
    setup();
}

WindowLog::~WindowLog() = default;

void WindowLog::buildControls() {
    m_clear = new QPushButton(QStringLiteral("Clear"), this);
    m_clear->setObjectName(QStringLiteral("clear_but"));
    m_clear->setFixedSize(44, 18);
    QFont small = m_clear->font();
    small.setPointSize(11);
    m_clear->setFont(small);
    connect(m_clear, &QPushButton::clicked, this, [this] { m_log->clear(); });

    auto* label = new QLabel(QStringLiteral("Log Level:"), this);
    label->setObjectName(QStringLiteral("StaticText1"));
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_level = new QComboBox(this);
    m_level->setObjectName(QStringLiteral("level_pop"));
    for (const QString& caption : kRowCaptions) {
        m_level->addItem(caption);
    }
    m_level->setFixedWidth(121);
    connect(m_level, &QComboBox::currentIndexChanged, this, [this](int row) { levelChanged(row); });

    m_log = new QPlainTextEdit(this);
    m_log->setObjectName(QStringLiteral("log_txt"));
    m_log->setReadOnly(true);
    m_log->setUndoRedoEnabled(false); // a log kept for a whole run must not keep its history
    m_log->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_log->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_field = std::make_unique<plainTextLogField>(*m_log);

    auto* top = new QHBoxLayout;
    top->addWidget(m_clear);
    top->addStretch(1);
    top->addWidget(label);
    top->addWidget(m_level);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 10, 20, 20);
    layout->setSpacing(6);
    layout->addLayout(top);
    layout->addWidget(m_log, 1);
}

void WindowLog::makeNewWindowState() {
    winStateWindow::makeNewWindowState();
    myState()->visible = false;
    hide();
    m_placedByDesign = true;
}

// Recorded at once: a hidden window reports its move only when it is shown.
void WindowLog::placeBeside(const QRect& neighbour) {
    if (!m_placedByDesign || !myState()) {
        return;
    }
    m_placedByDesign = false;
    setGeometry(pax::placeBeside(screens(), size(), neighbour));
    myState()->top = geometry().top();
    myState()->left = geometry().left();
    reportFailures(QStringLiteral("WindowLog.placeBeside"),
                   [this] { m_context.winStates->save(); });
}

QString WindowLog::filePath() const {
    return m_context.dataFolder.isEmpty() ? QString()
                                          : QDir(m_context.dataFolder).filePath(logFileName);
}

// A missing or unreadable file leaves only this run's lines.
void WindowLog::loadFile() {
    const QString path = filePath();
    if (path.isEmpty()) {
        return;
    }
    if (const std::optional<QByteArray> bytes = m_context.files->readFile(path)) {
        m_log->setPlainText(QString::fromUtf8(*bytes));
    }
}

void WindowLog::setup() {
    m_inSetup = true;
    const qint32 stored =
        m_context.prefs ? m_context.prefs->get(kLogLevelKey).toInteger() : kRowLevels[0];
    m_level->setCurrentIndex(rowOfLevel(stored));
    m_inSetup = false;
}

int WindowLog::rowOfLevel(qint32 level) {
    for (int row = 0; row < int(kRowLevels.size()); ++row) {
        if (kRowLevels[row] == level) {
            return row;
        }
    }
    return 0;
}

qint32 WindowLog::levelOfRow(int row) {
    return row >= 0 && row < int(kRowLevels.size()) ? kRowLevels[row] : 0;
}

void WindowLog::levelChanged(int row) {
    if (m_inSetup || !m_context.log) {
        return;
    }
    const qint32 level = levelOfRow(row);
    if (level == m_context.log->logLevel) {
        return;
    }
    m_context.log->logLevel = level;
    if (m_context.prefs) {
        m_context.prefs->set(kLogLevelKey, Variant(level));
        m_context.prefs->save();
    }
}

void WindowLog::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_H && event->modifiers() == Qt::ControlModifier &&
        m_context.hideApplication) {
        m_context.hideApplication();
    }
    event->ignore(); // every key goes on to whoever else wants it
}

void WindowLog::closeEvent(QCloseEvent* event) {
    if (m_closedAtQuit) {
        winStateWindow::closeEvent(event);
        return;
    }
    event->ignore();
    hide();
}

void WindowLog::showLog() {
    show();
    raise();
    activateWindow();
}

void WindowLog::closeAtQuit() {
    if (m_closedAtQuit) {
        return;
    }
    m_closedAtQuit = true;
    if (m_context.log && m_context.log->myEditField == m_field.get()) {
        m_context.log->myEditField = nullptr;
    }
    writeFile();
    if (myState()) {
        myState()->visible = isVisible();
        reportFailures(QStringLiteral("WindowLog.Close"), [this] { m_context.winStates->save(); });
    }
}

// Line ends as the logger writes them into the same file.
void WindowLog::writeFile() {
    const QString path = filePath();
    if (path.isEmpty()) {
        return;
    }
    const QString tail = logger::lastCharacters(m_log->toPlainText(), fileTail);
    m_context.files->replaceFile(path, tail.toUtf8(), FileType::any());
}

} // namespace pax
