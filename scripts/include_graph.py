#!/usr/bin/env python3
"""Checks the include graph of the program's units (a .h and its .cpp are one unit) for what
keeps its layers apart: no two units that include each other, however far round; nothing in
sides/ that includes a unit outside it (the libraries are drawn from below everything else);
and the command line's settings/ included by the driver and the programs alone, so that what
they parse stops there.

Usage: include_graph.py [SRC]   (SRC: the source tree, src/ beside this script by default)
Prints one line per fault and exits 1, or a line of what it checked and exits 0; 2 for a
usage error."""

import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')
# The folders above the settings: they turn the command line into what the rest is given.
SETTINGS_READERS = ("driver", "programs", "settings")


def unit_of(path):
    return os.path.splitext(path)[0]


def folder_of(unit):
    return unit.split("/", 1)[0]


def read_includes(src):
    """Every quoted include of a file in the tree, as (file, line number, included file)."""
    includes = []
    for folder, _, names in os.walk(src):
        for name in sorted(names):
            if not name.endswith((".h", ".cpp")):
                continue
            path = os.path.join(folder, name)
            relative = os.path.relpath(path, src).replace(os.sep, "/")
            with open(path, encoding="utf-8") as source:
                for number, line in enumerate(source, 1):
                    match = INCLUDE.match(line)
                    # What the tree does not hold (a generated header) is no unit of it.
                    if match and os.path.isfile(os.path.join(src, match.group(1))):
                        includes.append((relative, number, match.group(1)))
    return includes


def unit_graph(includes):
    graph = {}
    for source, _, included in includes:
        graph.setdefault(unit_of(source), set())
        graph.setdefault(unit_of(included), set())
        if unit_of(source) != unit_of(included):
            graph[unit_of(source)].add(unit_of(included))
    return graph


def strongly_connected(graph):
    """Tarjan's components, each a list of units, those of more than one unit only."""
    index, low, stack, on_stack, found = {}, {}, [], set(), []

    def visit(unit):
        index[unit] = low[unit] = len(index)
        stack.append(unit)
        on_stack.add(unit)
        for target in sorted(graph[unit]):
            if target not in index:
                visit(target)
                low[unit] = min(low[unit], low[target])
            elif target in on_stack:
                low[unit] = min(low[unit], index[target])
        if low[unit] == index[unit]:
            component = []
            while True:
                member = stack.pop()
                on_stack.discard(member)
                component.append(member)
                if member == unit:
                    break
            if len(component) > 1:
                found.append(sorted(component))

    sys.setrecursionlimit(max(1000, 4 * len(graph)))
    for unit in sorted(graph):
        if unit not in index:
            visit(unit)
    return found


def loop_through(graph, component):
    """One loop within a component, from its first unit back to it: the shortest, found breadth first."""
    members = set(component)
    start = component[0]
    paths = {start: [start]}
    frontier = [start]
    while frontier:
        reached = []
        for unit in frontier:
            for target in sorted(graph[unit] & members):
                if target == start:
                    return paths[unit] + [start]
                if target not in paths:
                    paths[target] = paths[unit] + [target]
                    reached.append(target)
        frontier = reached
    return component + [start]


def faults(src):
    includes = read_includes(src)
    graph = unit_graph(includes)
    found = []
    for component in strongly_connected(graph):
        found.append("include loop: " + " -> ".join(loop_through(graph, component)))
    for source, number, included in includes:
        if folder_of(source) == "sides" and folder_of(included) != "sides":
            found.append("%s:%d includes %s: nothing in sides/ reaches above it" % (source, number, included))
        if folder_of(included) == "settings" and folder_of(source) not in SETTINGS_READERS:
            found.append("%s:%d includes %s: the settings stop at the driver and the programs"
                         % (source, number, included))
    return found, graph


def main(arguments):
    if len(arguments) > 1:
        print("usage: include_graph.py [SRC]", file=sys.stderr)
        return 2
    src = arguments[0] if arguments else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "src")
    if not os.path.isdir(src):
        print("include_graph.py: %s is not a folder" % src, file=sys.stderr)
        return 2
    found, graph = faults(src)
    for fault in found:
        print(fault)
    if found:
        return 1
    print("%d units, %d includes between them: no loop, nothing above sides/ reached from it, "
          "settings/ read by %s alone" % (len(graph), sum(len(t) for t in graph.values()),
                                          ", ".join(SETTINGS_READERS[:-1])))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
