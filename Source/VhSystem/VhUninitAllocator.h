#pragma once

#include <memory>
#include <new>
#include <utility>

// A vector allocator that leaves elements made without a value uninitialised, so that resize(n)
// costs no pass over the memory: for large tables that are then written in pieces over the
// workers (VhFillInPieces, VhCopyInPieces), where the first touch of their fresh pages belongs.
template <class T> class VhUninitAllocator : public std::allocator<T>
{
public:
    using value_type = T;
    template <class U> struct rebind
    {
        using other = VhUninitAllocator<U>;
    };

    VhUninitAllocator() = default;
    template <class U> VhUninitAllocator(const VhUninitAllocator<U>&) noexcept {}

    template <class U> void construct(U* p) noexcept(noexcept(::new (static_cast<void*>(p)) U))
    {
        ::new (static_cast<void*>(p)) U;
    }
    template <class U, class... Args> void construct(U* p, Args&&... args)
    {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
};
