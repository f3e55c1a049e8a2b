#include "app/windowTQinternalError.h"

#include <QImage>

namespace pax {

windowTQinternalError::windowTQinternalError(std::function<void(int)> quitProgram,
                                             std::shared_ptr<const QImage>, QWidget* parent)
    : QDialog(parent), m_quitProgram(std::move(quitProgram)) {}
void windowTQinternalError::init(const QString&) {}

} // namespace pax
