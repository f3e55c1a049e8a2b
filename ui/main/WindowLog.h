#pragma once

#include "core/logger.h"
#include "settings/widgets/winStateWindow.h"

#include <functional>
#include <memory>

class QComboBox;
class QPlainTextEdit;
class QPushButton;

namespace pax {

class Files;
class preferences;

// The log window "Log": the read-only text field "log_txt" that the logger writes to, the file
// "log" of the data folder as it was at start-up above this run's lines, a "Clear" button and the
// "logLevel" pop-up. Its place, size and visibility are kept in the window states under "log";
// hidden when no state was stored. The close box only hides it.
class WindowLog : public winStateWindow {
public:
    static inline const QString stateName = QStringLiteral("log");
    static inline const QString logFileName = QStringLiteral("log");
    // At quit the file keeps at most this many of the last characters.
    static constexpr qsizetype fileTail = 500000;

    struct services {
        std::shared_ptr<preferences> winStates;
        std::shared_ptr<preferences> prefs;    // the main settings, holding "logLevel"; may be null
        logger* log = nullptr;                 // whose level the pop-up sets; may be null
        QString dataFolder;                    // holds the file "log"; empty: no file
        std::shared_ptr<Files> files;          // null: the real file system
        std::function<void()> hideApplication; // Ctrl+H; null: nothing
        std::shared_ptr<const screenSet> screens;
    };

    explicit WindowLog(services context, QWidget* parent = nullptr);
    ~WindowLog() override;

    QPlainTextEdit* log_txt() const { return m_log; }
    QComboBox* level_pop() const { return m_level; }
    // log_txt as the logger's field; it lives as long as the window.
    LogField& logField() { return *m_field; }

    // The Window menu's item: shows the window in front with its text as it is.
    void showLog();
    // A window that had no stored place moves beside neighbour (another window's content area)
    // and keeps that place; one with a stored place stays where it is.
    void placeBeside(const QRect& neighbour);
    // At quit: the logger writes here no more, the file gets the tail of the text (a failure
    // stays silent), the state store records the visibility. Later calls do nothing; the close
    // box closes from then on.
    void closeAtQuit();

    // The pop-up's row for a stored level (anything unknown: "Off"), and back (anything
    // unknown: 0).
    static int rowOfLevel(qint32 level);
    static qint32 levelOfRow(int row);

protected:
    void makeNewWindowState() override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildControls();
    void loadFile();
    void setup();
    void levelChanged(int row);
    void writeFile();
    QString filePath() const;

    services m_context;
    QPlainTextEdit* m_log = nullptr;
    QPushButton* m_clear = nullptr;
    QComboBox* m_level = nullptr;
    std::unique_ptr<LogField> m_field;
    bool m_inSetup = false;
    bool m_closedAtQuit = false;
    bool m_placedByDesign = false;
};

} // namespace pax
