#pragma once

#include <QImage>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <memory>

class QLabel;

namespace pax {

// The notice that the installed movie component keeps the sound table from reading sound files.
// Closing it destroys it. Its link opens the download page through opener.
class WindowQuickTimeFails : public QWidget {
    Q_OBJECT
public:
    using urlOpener = std::function<bool(const QUrl&)>;

    // host: the download site's, a local setting; empty: the link opens nothing.
    WindowQuickTimeFails(std::shared_ptr<const QImage> logo, QString host, urlOpener opener);

    // https://host/quicktime/mac.html; invalid when host is empty or not a plain host name.
    static QUrl downloadPage(const QString& host);

    QLabel& explanation_lbl() { return *m_explanation; }
    QLabel& quickTime_lbl() { return *m_link; }
    // The link's click; false: the click goes on to the label.
    bool quickTime_lbl_MouseDown();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLabel* m_explanation;
    QLabel* m_canvas;
    QLabel* m_link;
    QString m_host;
    urlOpener m_opener;
};

} // namespace pax
