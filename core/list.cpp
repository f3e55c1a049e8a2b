/*
 * Holds the elements in a QList and tests indexes itself, throwing OutOfBoundsException before the
 * QList is touched. Whole-list operations such as appendList and toTextList go through the virtual
 * len, get and append, so they follow a subclass that replaces those.
 */
#include "core/list.h"

#include "core/Exceptions.h"

#include <string>

namespace pax {

qsizetype list::len() const {
    return m_a.size();
}

void list::append(const Variant& value) {
    m_a.append(value);
}

void list::insert(qsizetype index, const Variant& value) {
    // The size itself is allowed here: in a list of 3, index 3 inserts after the last element.
    checkIndex(index, m_a.size());
    m_a.insert(index, value);
}

void list::remove(qsizetype index) {
    // In an empty list the last index is -1, so even index 0 is refused.
    checkIndex(index, m_a.size() - 1);
    m_a.remove(index);
}

Variant list::get(qsizetype index) const {
    checkIndex(index, m_a.size() - 1);
    return m_a[index];
}

void list::set(qsizetype index, const Variant& value) {
    checkIndex(index, m_a.size() - 1);
    m_a[index] = value;
}

void list::clear() {
    m_a.clear();
}

void list::setSize(qsizetype lastIndex) {
    if (lastIndex < -1) {
        throw OutOfBoundsException("list.setSize: last index " + std::to_string(lastIndex));
    }
    m_a.resize(lastIndex + 1);
}

void list::push(const Variant& value) {
    m_a.prepend(value);
}

Variant list::pop() {
    // takeFirst needs an element, hence the test for an empty list first.
    return m_a.isEmpty() ? Variant() : m_a.takeFirst();
}

qsizetype list::ubound() const {
    return m_a.size() - 1;
}

void list::appendList(const list& other) {
    const qsizetype last = other.ubound();
    for (qsizetype i = 0; i <= last; ++i) {
        append(other.get(i));
    }
}

Variant list::shift() {
    return m_a.isEmpty() ? Variant() : m_a.takeLast();
}

void list::checkIndex(qsizetype index, qsizetype last) const {
    if (index < 0 || index > last) {
        throw OutOfBoundsException("list: index " + std::to_string(index) + " outside 0 to " +
                                   std::to_string(last));
    }
}

QStringList list::toTextList() const {
    QStringList texts;
    texts.reserve(len());
    for (qsizetype i = 0; i < len(); ++i) {
        texts.append(get(i).toText());
    }
    return texts;
}

} // namespace pax
