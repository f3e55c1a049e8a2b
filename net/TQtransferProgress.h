#pragma once

#include "net/progressClient.h"

#include <QMap>
#include <QObject>
#include <QString>
#include <QTimer>

#include <memory>

namespace pax {

class captionLabel;
class progress;

// The combined progress of several transfers, each an item with an id, a size and the bytes sent.
// The display shows only when items are still pending after the delay of the last item added
// while it was hidden, and hides again when everything has been sent. It owns its display and is
// that display's client; the caption label, when given, must outlive it.
class TQtransferProgress : public QObject, public progressClient {
public:
    TQtransferProgress(std::unique_ptr<progress> display, captionLabel* caption);
    ~TQtransferProgress() override;

    // Replaces an item with the same id.
    void addItem(const QString& id, qint64 size, int delayMilliseconds);
    void removeItem(const QString& id);
    // When all bytes have been sent, every item goes at once.
    void increaseSent(const QString& id, qint64 bytes);
    void resetProgres();
    double ProgressClientGetValue() override;
    void setCaption(const QString& text);
    QString getCaption() const;

    qint64 total() const { return m_total; }
    qint64 sent() const { return m_sent; }
    bool isWaiting() const { return m_delay.isActive(); }
    progress& display() { return *m_progress; }

private:
    void delayEnded();

    qint64 m_total = 0;
    qint64 m_sent = 0;
    QMap<QString, qint64> m_totals;
    QMap<QString, qint64> m_sents;
    std::unique_ptr<progress> m_progress;
    captionLabel* m_caption;
    QTimer m_delay;
};

} // namespace pax
