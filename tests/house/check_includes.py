#!/usr/bin/env python3
"""Reads every #include of the source tree and fails on an arrow that breaks
the layers of the house: arrows point down only, nothing includes the
evaluator, a tool reaches another tool's folder only when that folder is a
library (no main.cpp), and the tool libraries lean on each other without a
cycle.

    check_includes.py SOURCE_DIR     the tree: exit 1 with one line an arrow
    check_includes.py --self-check   the rules on small trees made here
"""
import os
import re
import sys
import tempfile

# Each layer with the layers it may include besides itself, from the bottom.
# imageview is a program, but its image file routines serve the tools.
LAYERS = {
    "text": set(),
    "cli": set(),
    "platform": {"text"},
    "linecodec": {"platform", "text"},
    "console": {"platform", "text"},
    "ocr": {"console", "platform", "text"},
    "imageview": {"cli", "console", "linecodec", "platform", "text"},
    "fonteval": {"cli", "console", "ocr", "platform", "text"},
}
# What every tool, library or program, may include below the tools.
BELOW_TOOLS = {"text", "cli", "platform", "linecodec", "console", "ocr", "imageview"}
# Folders that hold no part of the layers: the tests and benchmarks may
# include whatever they test.
OUTSIDE = {"tests", "bench", "samples", "build", ".git", ".ci"}

SOURCE_ENDINGS = (".cpp", ".cc", ".h", ".hpp")
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]', re.MULTILINE)


def folder_of(path):
    """The layer of a path relative to the root: "ocr", "tools/fonts"; None
    for a file at the root."""
    parts = path.split("/")
    if len(parts) < 2:
        return None
    if parts[0] == "tools":
        return "tools/" + parts[1] if len(parts) > 2 else None
    return parts[0]


def resolve(root, source, kind, name):
    """The included file relative to the root, or None for one outside the
    tree (the system's and the libraries' headers)."""
    candidates = [os.path.join(os.path.dirname(source), name)] if kind == '"' else []
    candidates.append(name)
    for candidate in candidates:
        relative = os.path.normpath(candidate)
        if not relative.startswith("..") and os.path.isfile(os.path.join(root, relative)):
            return relative.replace(os.sep, "/")
    return None


def source_files(root):
    for directory, subdirectories, files in os.walk(root):
        relative = os.path.relpath(directory, root)
        if relative == ".":
            subdirectories[:] = sorted(d for d in subdirectories
                                       if d not in OUTSIDE and not d.startswith((".", "build")))
        for name in sorted(files):
            if name.endswith(SOURCE_ENDINGS):
                yield os.path.normpath(os.path.join(relative, name)).replace(os.sep, "/")


def arrows(root):
    """(source file, included file, source folder, included folder) for every
    include of one folder's file by another's."""
    for source in source_files(root):
        with open(os.path.join(root, source), encoding="utf-8", errors="replace") as f:
            text = f.read()
        for kind, name in INCLUDE.findall(text):
            target = resolve(root, source, kind, name)
            if target is None:
                continue
            yield source, target, folder_of(source), folder_of(target)


def is_library(root, folder):
    return not os.path.isfile(os.path.join(root, folder, "main.cpp"))


def allowed(root, source_folder, target_folder):
    """None when the arrow keeps the layers, else why it does not."""
    if source_folder == target_folder:
        return None
    if target_folder == "fonteval":
        return "nothing includes the evaluator's folder"
    if source_folder in LAYERS:
        if target_folder in LAYERS[source_folder]:
            return None
        return "%s may include only %s" % (source_folder, ", ".join(sorted(LAYERS[source_folder])) or "itself")
    if source_folder is not None and source_folder.startswith("tools/"):
        if target_folder in BELOW_TOOLS:
            return None
        if target_folder is not None and target_folder.startswith("tools/") and is_library(root, target_folder):
            return None
        if target_folder is not None and target_folder.startswith("tools/"):
            return "a tool reaches another tool's folder only when it is a library"
        return "a tool may include the layers below the tools and the tools' libraries"
    return "%s has no place in the layers" % (source_folder or "a file at the root")


def library_cycle(root, edges):
    """A cycle among the tools' libraries as a list of folders, or None."""
    graph = {}
    for source, target in edges:
        if is_library(root, source) and is_library(root, target):
            graph.setdefault(source, set()).add(target)
    state = {}

    def visit(folder, path):
        state[folder] = "open"
        for target in sorted(graph.get(folder, ())):
            if state.get(target) == "open":
                return path[path.index(target):] + [target] if target in path else [folder, target]
            if target not in state:
                found = visit(target, path + [target])
                if found:
                    return found
        state[folder] = "done"
        return None

    for folder in sorted(graph):
        if folder not in state:
            found = visit(folder, [folder])
            if found:
                return found
    return None


def violations(root):
    found = []
    tool_edges = set()
    for source, target, source_folder, target_folder in arrows(root):
        why = allowed(root, source_folder, target_folder)
        if why is not None:
            found.append("%s includes %s: %s" % (source, target, why))
        elif source_folder != target_folder and source_folder.startswith("tools/") and target_folder.startswith("tools/"):
            tool_edges.add((source_folder, target_folder))
    cycle = library_cycle(root, tool_edges)
    if cycle:
        found.append("the tools' libraries include each other in a cycle: " + " -> ".join(cycle))
    return found


def write_tree(root, files):
    for path, text in files.items():
        full = os.path.join(root, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "w", encoding="utf-8") as f:
            f.write(text)


def self_check():
    """Each case: a few files over a clean base tree, and the number of
    arrows that must be found."""
    base = {
        "text/utf8.h": "#pragma once\n",
        "platform/files.cpp": '#include "text/utf8.h"\n#include <cstdio>\n',
        "ocr/engine.cpp": '#include "platform/files.cpp"\n',
        "fonteval/dialogue.h": "#pragma once\n",
        "fonteval/main.cpp": '#include "fonteval/dialogue.h"\n#include "ocr/engine.cpp"\n',
        "imageview/image_file.h": "#pragma once\n",
        "tools/imageio/page.h": '#include "imageview/image_file.h"\n',
        "tools/fonts/face.h": '#include "tools/imageio/page.h"\n',
        "tools/textpage/main.cpp": '#include "tools/fonts/face.h"\n#include "render.h"\n',
        "tools/textpage/render.h": "#pragma once\n",
        "tools/ocrpage/main.cpp": '#include "tools/fonts/face.h"\n',
        "tests/ocr/engine_test.cpp": '#include "fonteval/dialogue.h"\n#include "tools/textpage/render.h"\n',
    }
    cases = [
        ("the clean tree", {}, 0),
        ("a tool into the evaluator", {"tools/ocrpage/pairs.cpp": '#include "fonteval/dialogue.h"\n'}, 1),
        ("the engine into the evaluator", {"ocr/pairs.cpp": '#include "../fonteval/dialogue.h"\n'}, 1),
        ("a tool into another tool's program folder", {"tools/ocrpage/text.cpp": '#include "tools/textpage/render.h"\n'}, 1),
        ("the platform upward", {"platform/screen.cpp": '#include "ocr/engine.cpp"\n'}, 1),
        ("the codec into the viewer", {"linecodec/scan.cpp": '#include <imageview/image_file.h>\n'}, 1),
        ("the engine into a tool", {"ocr/lookup.cpp": '#include "tools/fonts/face.h"\n'}, 1),
        ("the evaluator into the viewer", {"fonteval/view.cpp": '#include "imageview/image_file.h"\n'}, 1),
        ("the tools' libraries in a cycle", {"tools/imageio/font.h": '#include "tools/fonts/face.h"\n'}, 1),
        ("a folder outside the layers", {"extra/thing.cpp": '#include "text/utf8.h"\n'}, 1),
        ("the system's headers and unknown names", {"ocr/x.cpp": '#include <vector>\n#include "nowhere.h"\n'}, 0),
    ]
    failures = 0
    for what, files, expected in cases:
        with tempfile.TemporaryDirectory() as root:
            write_tree(root, dict(base, **files))
            found = violations(root)
        if len(found) != expected:
            failures += 1
            print("%s: %d arrows found, %d expected" % (what, len(found), expected))
            for line in found:
                print("  " + line)
    return 1 if failures else 0


def main(argv):
    if argv[1:] == ["--self-check"]:
        return self_check()
    if len(argv) != 2 or not os.path.isdir(argv[1]):
        print("usage: check_includes.py SOURCE_DIR | --self-check", file=sys.stderr)
        return 2
    found = violations(argv[1])
    for line in found:
        print(line)
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
