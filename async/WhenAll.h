#pragma once

#include "async/Future.h"

#include <iterator>
#include <vector>

namespace ixo_async {

namespace internal {

template <typename T>
T valueTypeOf(const Future<T> &);

template <typename T>
struct AllContext
{
    explicit AllContext(std::size_t inputs) : results(inputs), missing(inputs) {}

    /// Needs no lock: every slot has one writer, and the counter publishes them to the last.
    void onResult(std::size_t index, Try<T> &&outcome)
    {
        results[index] = std::move(outcome);
        if (--missing == 0)
            promise.setValue(std::move(results));
    }

    Promise<std::vector<Try<T>>> promise;
    std::vector<Try<T>> results;
    std::atomic_size_t missing;
};

} // namespace internal

/// The outcomes of a range of futures, each at its input's position. Completes with the last input, on that
/// input's thread, and never fails.
template <typename Iterator>
auto whenAll(Iterator first, Iterator last)
{
    using T = decltype(internal::valueTypeOf(*first));
    if (first == last)
        return makeReadyFuture<std::vector<Try<T>>>(std::vector<Try<T>>());

    const auto all = std::make_shared<internal::AllContext<T>>(std::size_t(std::distance(first, last)));
    for (std::size_t index = 0; first != last; ++first, ++index)
        first->then([all, index](Try<T> &&outcome) { all->onResult(index, std::move(outcome)); });
    return all->promise.getFuture();
}

} // namespace ixo_async
