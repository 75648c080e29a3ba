#pragma once

// What a side holds of its library while a test draws: opened before the
// test, released after it in the reverse of the order it was made.

#include "sides/shared/scene.h"

// Releases what handle holds with destroy, where it holds anything, and
// leaves it null.
template <typename Handle, typename Destroy>
void Release(Handle*& handle, Destroy&& destroy)
{
    if (handle)
        destroy(handle);
    handle = nullptr;
}

// The shape of a test: open() what it draws in, body(opened) for the
// result, close(opened). What could not be opened (false as a bool) fails
// the test, with nothing left to close.
template <typename Open, typename Close, typename Body>
int RunOpened(Open&& open, Close&& close, Body&& body)
{
    auto opened = open();
    if (!opened)
        return kFailedTest;
    const int result = body(opened);
    close(opened);
    return result;
}
