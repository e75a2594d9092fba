#pragma once
// Runs its work once: when asked to (done()), or else when the scope it guards ends. A run
// uses it so that every way out closes the busy window and returns the window to idle; where
// a message box follows, done() comes first.

#include <functional>
#include <utility>

namespace halvora {

class OnExit {
public:
    explicit OnExit(std::function<void()> work) : m_work(std::move(work)) {}
    ~OnExit() { done(); }
    OnExit(const OnExit &) = delete;
    OnExit &operator=(const OnExit &) = delete;
    void done()
    {
        if (auto work = std::exchange(m_work, nullptr))
            work();
    }

private:
    std::function<void()> m_work;
};

} // namespace halvora
