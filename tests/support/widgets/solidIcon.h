#pragma once

#include <QIcon>
#include <QPixmap>

namespace pax::testing {

// A small one-colour picture, told apart from another by its colour.
inline QIcon solidIcon(Qt::GlobalColor colour) {
    QPixmap picture(8, 8);
    picture.fill(colour);
    return QIcon(picture);
}

} // namespace pax::testing
