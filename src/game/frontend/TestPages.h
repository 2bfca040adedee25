// Pages of our own that show one subsystem at work, for developers and for
// headless screen shots: each is a window, opened over the start windows
// when the response file says "testPage=<name>", and closed like any screen.
// A page is one entry in the table of TestPages.cpp: its name and the
// function that makes and pushes its window.
//
// Main thread only.
#pragma once

namespace TestPages {

// Makes the page's window and pushes it on the window stack.
using Opener = void (*)();

struct Page {
  const char* name;  // as the option gives it, matched exactly
  Opener open;
};

// Opens the named page; false, with a warning naming it, when there is none.
bool open(const char* name);

}  // namespace TestPages
