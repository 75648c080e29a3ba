#pragma once

// Gives /dev/null to each of standard input, output and error that the
// program was started without. Called first thing: a closed descriptor 0, 1
// or 2 would otherwise go to the next file or connection opened (an X
// connection, say), and the report or the wait for Enter would use it.
void OpenClosedStandardStreams();
