#pragma once

#include <QMutex>

#include <mutex>

namespace IxoEngine {

/// The base of a record that threads share while it changes: every access is one locked step, and so is a
/// copy.
template <typename Fields>
class Guarded
{
public:
    /// All fields as of one moment.
    Fields fields() const
    {
        const std::lock_guard lock(m_mutex);
        return m_fields;
    }

    /// Changes several fields in one step. \a step must not call back into this object.
    template <typename Step>
    void change(Step step)
    {
        const std::lock_guard lock(m_mutex);
        step(m_fields);
    }

protected:
    explicit Guarded(Fields fields) : m_fields(std::move(fields)) {}
    Guarded(const Guarded &other) : m_fields(other.fields()) {}
    ~Guarded() = default;

    Guarded &operator=(const Guarded &other)
    {
        change([copy = other.fields()](Fields &own) { own = copy; });
        return *this;
    }

    template <typename T>
    T get(T Fields::*field) const
    {
        const std::lock_guard lock(m_mutex);
        return m_fields.*field;
    }

    template <typename T>
    void set(T Fields::*field, std::type_identity_t<T> value)
    {
        const std::lock_guard lock(m_mutex);
        m_fields.*field = std::move(value);
    }

private:
    mutable QMutex m_mutex;
    Fields m_fields;
};

} // namespace IxoEngine
