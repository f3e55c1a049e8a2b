/*
 * Adds up the sizes and sent bytes of several transfers for one display, which reads the sum
 * through ProgressClientGetValue. Both maps hold the same ids, and the two totals are the sums of
 * their values.
 */
#include "net/TQtransferProgress.h"

#include "net/progress.h"
#include "net/progressBar.h"

namespace pax {

TQtransferProgress::TQtransferProgress(std::unique_ptr<progress> display, captionLabel* caption)
    : m_progress(std::move(display)), m_caption(caption) {
    m_progress->setClient(this);
    m_delay.setSingleShot(true);
    connect(&m_delay, &QTimer::timeout, this, &TQtransferProgress::delayEnded);
}

TQtransferProgress::~TQtransferProgress() {
    // The display is destroyed only after this body, so it must forget its client first.
    m_progress->setClient(nullptr);
}

void TQtransferProgress::addItem(const QString& id, qint64 size, int delayMilliseconds) {
    if (m_totals.contains(id)) {
        removeItem(id);
    }
    m_totals.insert(id, size);
    m_sents.insert(id, 0);
    m_total += size;
    m_progress->setMaximum(double(m_total));
    if (!m_progress->getVisible()) {
        // Starting a running timer begins its delay again, so the last item added decides.
        m_delay.start(delayMilliseconds);
    }
}

void TQtransferProgress::removeItem(const QString& id) {
    if (!m_totals.contains(id) || !m_sents.contains(id)) {
        return;
    }
    // With items of 100 and 50 bytes, removing the first after 40 sent lowers the total from 150
    // to 50 and the sent sum by 40.
    m_sent -= m_sents.take(id);
    m_total -= m_totals.take(id);
    if (m_totals.isEmpty()) {
        m_progress->stop();
        m_progress->setVisible(false);
        m_delay.stop();
    }
}

void TQtransferProgress::increaseSent(const QString& id, qint64 bytes) {
    const auto item = m_sents.find(id);
    if (item == m_sents.end()) {
        return;
    }
    *item += bytes;
    m_sent += bytes;
    if (m_total <= m_sent) {
        resetProgres();
    }
}

void TQtransferProgress::resetProgres() {
    // Ends only because both maps share their ids: removeItem leaves an id found in just one.
    while (!m_totals.isEmpty()) {
        removeItem(m_totals.firstKey());
    }
}

double TQtransferProgress::ProgressClientGetValue() {
    return double(m_sent);
}

void TQtransferProgress::setCaption(const QString& text) {
    if (m_caption) {
        m_caption->setText(text);
    }
}

QString TQtransferProgress::getCaption() const {
    return m_caption ? m_caption->text() : QString();
}

void TQtransferProgress::delayEnded() {
    if (!m_totals.isEmpty()) {
        m_progress->start();
        m_progress->setVisible(true);
    }
}

} // namespace pax
