#pragma once

#include <memory>
#include <vector>

namespace quelt::report {

// A list of owned objects that copies as a value: a copy copies every element, and two lists are
// equal when their elements are, in order. It lets the template model's classes keep the copy and
// comparison the compiler writes for them, however deep the nesting.
template<typename T>
class OwnedList : public std::vector<std::unique_ptr<T>>
{
    using Base = std::vector<std::unique_ptr<T>>;

public:
    OwnedList() = default;
    OwnedList(const OwnedList &other)
        : Base()
    {
        copyFrom(other);
    }
    OwnedList(OwnedList &&) noexcept = default;
    OwnedList &operator=(const OwnedList &other)
    {
        if (this != &other) {
            OwnedList copy(other);
            Base::swap(copy);
        }
        return *this;
    }
    OwnedList &operator=(OwnedList &&) noexcept = default;

    friend bool operator==(const OwnedList &a, const OwnedList &b)
    {
        if (a.size() != b.size())
            return false;
        for (std::size_t i = 0; i < a.size(); ++i) {
            if (!(*a[i] == *b[i]))
                return false;
        }
        return true;
    }

private:
    void copyFrom(const OwnedList &other)
    {
        Base::reserve(other.size());
        for (const auto &element : other)
            Base::push_back(std::make_unique<T>(*element));
    }
};

} // namespace quelt::report
