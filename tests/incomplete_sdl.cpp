// A build of SDL 1.2 that lacks nearly every function the SDL side calls:
// the benchmark must refuse it before any window opens.

extern "C" const void* SDL_Linked_Version()
{
    return nullptr;
}
