#pragma once
// The core library's exception family. Every class carries its message text;
// what() returns it, and copies keep it.

#include <exception>
#include <memory>
#include <string>

namespace velmo {

class exception : public std::exception {
public:
    explicit exception(const std::string& message)
        : m_message(std::make_shared<const std::string>(message)) {}
    exception(const exception&) = default;
    exception& operator=(const exception&) = default;
    ~exception() override = default;

    const char* what() const noexcept override { return m_message->c_str(); }

private:
    // Shared so that copying never allocates or throws.
    std::shared_ptr<const std::string> m_message;
};

class logic_error : public exception {
public:
    using exception::exception;
};

class invalid_argument : public logic_error {
public:
    using logic_error::logic_error;
};

class runtime_error : public exception {
public:
    using exception::exception;
};

class range_error : public runtime_error {
public:
    using runtime_error::runtime_error;
};

} // namespace velmo
