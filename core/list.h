#pragma once

#include "core/Variant.h"

#include <QList>
#include <QStringList>

namespace pax {

// The general ordered collection: a 0-based, growable sequence of Variants (objects shared).
// push and pop work at the FRONT, shift takes from the END: push with pop is a stack whose top is
// index 0, push with shift a first-in first-out queue.
class list : public virtual PObject {
public:
    list() = default;
    list(std::initializer_list<Variant> items) : m_a(items) {}

    virtual qsizetype len() const;
    virtual void append(const Variant& value);
    // Inserts before index; index len() appends. get, set, insert and remove throw
    // OutOfBoundsException for an index outside the list.
    virtual void insert(qsizetype index, const Variant& value);
    virtual void remove(qsizetype index);
    virtual Variant get(qsizetype index) const;
    virtual void set(qsizetype index, const Variant& value);
    virtual void clear();
    // Takes the LAST INDEX, not the count: n leaves n + 1 elements (new ones nil), -1 empties.
    virtual void setSize(qsizetype lastIndex);
    virtual void push(const Variant& value);
    // The first element, removed; nil when empty.
    virtual Variant pop();
    virtual qsizetype ubound() const;
    // Appends other's elements as they were when the call began (so a list can append itself).
    virtual void appendList(const list& other);
    // The last element, removed; nil when empty.
    virtual Variant shift();
    // Every element as text, in order.
    QStringList toTextList() const;

private:
    void checkIndex(qsizetype index, qsizetype last) const;

    QList<Variant> m_a;
};

} // namespace pax
