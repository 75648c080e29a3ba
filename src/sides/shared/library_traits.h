#pragma once

// What the rest of the program knows of a library without loading it. Each
// library's folder defines its own (traits.cpp, which includes nothing of
// the library), and tables/libraries.cpp lists them.

#include "sides/shared/loaded_library.h"

// A library beneath a side's own: one it loads by name as it starts
// (sdl12-compat loads SDL2, sdl2-compat SDL3), and how it reports its
// version, or one it is linked with from its own sources (SFML's graphics
// module over its window and system modules).
struct LibraryBeneath {
    const char* fileName;  // as it is asked for: "libSDL2-2.0.so.0"; null ends a list
    VersionCall versionCall;
    // Built from the side's own sources and for them alone: a folder that
    // holds the side's library without it is no whole build.
    bool inEveryBuild = false;
};

// A library the side draws with beside its own that a build's folder may
// hold too, built from the same sources (Allegro's addons) or from its own
// (SDL2_ttf beside SDL2).
struct LibraryBeside {
    const char* fileName;  // as it is asked for: "liballegro_ttf.so.5.2"; null ends a list
    bool inEveryBuild;     // as LibraryBeneath's
};

// Written as its key, name, file and runner, then what holds of it by name:
// LibraryTraits{"sfml", "SFML", "libsfml-graphics.so.2.5", "sdl-sfml-side"}.ThroughOpenGl().InPlainBenchmark(),
// what it draws through in words and its colour: .DrawnThrough("SDL 1.2").Coloured("#2f6db5").
struct LibraryTraits {
    const char* key;       // in the command line, the exports and the history: "sdl"
    const char* name;      // as the report writes it: "SDL"
    const char* fileName;  // its library as its programs ask the dynamic linker for it: "libSDL-1.2.so.0"
    // The program, beside the benchmark's own, that draws it in a process
    // of its own: for a build given by folder, and always where ownProcess.
    const char* runner;
    // Its frames are copied by the X server as they are presented, so its
    // trials draw on the X server's CPU where that is known.
    bool besideXServer = false;
    // It draws through OpenGL, whose renderer may be a software rasteriser
    // on the CPU.
    bool throughOpenGl = false;
    // Its names clash with another library's, so it never shares the
    // benchmark's process.
    bool ownProcess = false;
    // One of the plain benchmark's libraries: drawn when no --sides is
    // given, the first of them the baseline, and described in every
    // environment record whatever the sides measured.
    bool inPlainBenchmark = false;
    // What its library may load beneath it, the nearest first; null where
    // it loads nothing by name.
    const LibraryBeneath* beneath = nullptr;
    // What --sides' help says it draws through, beside its key: "SDL 1.2";
    // null where the key says it all.
    const char* drawnThrough = nullptr;
    // The colour its side is drawn in on every page and chart, "#2f6db5",
    // the same whatever the other sides and their order.
    const char* colour = nullptr;
    // What a build's folder may hold beside it; null where nothing.
    const LibraryBeside* beside = nullptr;
    // The library as its next release's binary interface has it, under
    // another file name and drawn by a runner of its own (SFML 2.6's beside
    // the 2.5 this program links): what a build's folder holds says which
    // it is. Null where a build shares this one's.
    const LibraryTraits* laterInterface = nullptr;

    constexpr LibraryTraits BesideXServer() const { return With(&LibraryTraits::besideXServer); }
    constexpr LibraryTraits ThroughOpenGl() const { return With(&LibraryTraits::throughOpenGl); }
    constexpr LibraryTraits OwnProcess() const { return With(&LibraryTraits::ownProcess); }
    constexpr LibraryTraits InPlainBenchmark() const { return With(&LibraryTraits::inPlainBenchmark); }
    constexpr LibraryTraits Beneath(const LibraryBeneath* libraries) const
    {
        return With(&LibraryTraits::beneath, libraries);
    }
    constexpr LibraryTraits DrawnThrough(const char* words) const { return With(&LibraryTraits::drawnThrough, words); }
    constexpr LibraryTraits Coloured(const char* hex) const { return With(&LibraryTraits::colour, hex); }
    constexpr LibraryTraits LaterInterface(const LibraryTraits* later) const
    {
        return With(&LibraryTraits::laterInterface, later);
    }
    constexpr LibraryTraits Beside(const LibraryBeside* libraries) const
    {
        return With(&LibraryTraits::beside, libraries);
    }

private:
    constexpr LibraryTraits With(bool LibraryTraits::*flag) const { return With(flag, true); }
    template <typename Field>
    constexpr LibraryTraits With(Field LibraryTraits::*field, Field value) const
    {
        LibraryTraits traits = *this;
        traits.*field = value;
        return traits;
    }
};
