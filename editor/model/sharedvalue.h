#pragma once

// A value held behind a shared pointer that copies share until one of them
// changes, for records most holders leave at their defaults: every default
// holder points at one instance, so a holder costs one pointer until it is
// written. Reading goes through the const forms (*, -> and the conversion to
// a const reference); the non-const * and -> make the value this holder's own
// first, as Qt's implicitly shared classes detach.
#include <memory>
#include <utility>

namespace editor {

template <typename T>
class SharedValue
{
public:
    SharedValue()
        : m_d(plain())
    {
    }
    SharedValue(const T &v)
        : m_d(std::make_shared<T>(v))
    {
    }
    SharedValue(T &&v)
        : m_d(std::make_shared<T>(std::move(v)))
    {
    }
    SharedValue &operator=(const T &v)
    {
        if (m_d.use_count() == 1)
            *m_d = v;
        else
            m_d = std::make_shared<T>(v);
        return *this;
    }
    SharedValue &operator=(T &&v)
    {
        if (m_d.use_count() == 1)
            *m_d = std::move(v);
        else
            m_d = std::make_shared<T>(std::move(v));
        return *this;
    }

    const T &operator*() const { return *m_d; }
    const T *operator->() const { return m_d.get(); }
    operator const T &() const { return *m_d; }
    const T &value() const { return *m_d; }

    T &operator*() { return edit(); }
    T *operator->() { return &edit(); }
    // This holder's own value, copied out of the shared one first when needed.
    T &edit()
    {
        if (m_d.use_count() != 1)
            m_d = std::make_shared<T>(*m_d);
        return *m_d;
    }

    // Whether both hold the one instance (then they are equal without a look inside).
    bool sharesWith(const SharedValue &o) const { return m_d == o.m_d; }

    bool operator==(const SharedValue &o) const { return m_d == o.m_d || *m_d == *o.m_d; }
    bool operator!=(const SharedValue &o) const { return !(*this == o); }
    bool operator==(const T &o) const { return *m_d == o; }
    bool operator!=(const T &o) const { return !(*m_d == o); }

private:
    // The default value, made once.
    static const std::shared_ptr<T> &plain()
    {
        static const std::shared_ptr<T> d = std::make_shared<T>();
        return d;
    }

    std::shared_ptr<T> m_d;
};

} // namespace editor
