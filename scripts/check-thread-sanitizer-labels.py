#!/usr/bin/env python3
"""Keeps the ThreadSanitizer exclusions complete.

`make tsan` runs the tests of the suites in KAVRA_THREADED_SUITES (cmake/KavraTestLabels.cmake) under
ThreadSanitizer. Two kinds of test cannot pass there for reasons of the tool:
  - a test that forks (fork(), a death test, or a helper of its file that forks): the child inherits
    allocator locks the tool believes held, and it reports them;
  - a test that joins a thread from that thread itself: the tool aborts on the self-join.
Every such test of a threaded suite must be named either in KAVRA_NO_THREAD_SANITIZER_TESTS (left out,
with its reason) or in KAVRA_FORKING_TESTS_RUN_UNDER_THREAD_SANITIZER (checked to pass under the tool).
A name in either list that no test of the tree carries fails too, so that a renamed test is not
silently run again.

Usage: check-thread-sanitizer-labels.py [source root]   (exit 0 clean, 1 with the findings printed)
"""

import os
import re
import sys

TEST_MACRO = re.compile(r"\b(TEST|TEST_F|TEST_P|TYPED_TEST)\s*\(\s*(\w+)\s*,\s*(\w+)\s*\)")
FORKS = re.compile(r"\bfork\s*\(|\b(EXPECT|ASSERT)_(DEATH|EXIT|DEATH_IF_SUPPORTED)\s*\(")
FUNCTION_HEAD = re.compile(r"\b(\w+)\s*\([^;{}()]*(?:\([^()]*\)[^;{}()]*)*\)\s*(?:const\s*)?(?:->\s*[\w:<>*& ]+)?\{")
SELF_JOIN = re.compile(r"\bpthread_join\s*\(\s*pthread_self\s*\(")


def strip_comments_and_strings(text):
    """Blanks comments and string/char literals, keeping offsets and line breaks."""
    out = []
    i = 0
    n = len(text)
    while i < n:
        c = text[i]
        if text.startswith("//", i):
            j = text.find("\n", i)
            j = n if j == -1 else j
            out.append(" " * (j - i))
            i = j
        elif text.startswith("/*", i):
            j = text.find("*/", i + 2)
            j = n if j == -1 else j + 2
            out.append(re.sub(r"[^\n]", " ", text[i:j]))
            i = j
        elif c == 'R' and text.startswith('R"', i):
            m = re.match(r'R"([^(]*)\(', text[i:])
            if not m:
                out.append(c)
                i += 1
                continue
            end = text.find(")" + m.group(1) + '"', i)
            j = n if end == -1 else end + len(m.group(1)) + 2
            out.append(re.sub(r"[^\n]", " ", text[i:j]))
            i = j
        elif c in "\"'":
            j = i + 1
            while j < n and text[j] != c:
                j += 2 if text[j] == "\\" else 1
            j = min(j + 1, n)
            out.append(c + " " * (j - i - 2) + (c if j - i >= 2 else ""))
            i = j
        else:
            out.append(c)
            i += 1
    return "".join(out)


def block_at(text, open_brace):
    """The text from `open_brace` (a '{') to its matching '}'."""
    depth = 0
    for j in range(open_brace, len(text)):
        if text[j] == "{":
            depth += 1
        elif text[j] == "}":
            depth -= 1
            if depth == 0:
                return text[open_brace : j + 1]
    return text[open_brace:]


def joins_itself(body):
    """A thread body (a lambda handed to Run) that waits for its own thread, or a join of pthread_self."""
    if SELF_JOIN.search(body):
        return True
    for m in re.finditer(r"\.Run\s*\(", body):
        start = m.end()
        depth = 1
        j = start
        while j < len(body) and depth:
            depth += {"(": 1, ")": -1}.get(body[j], 0)
            j += 1
        if re.search(r"\bWaitForExit\s*\(", body[start:j]):
            return True
    return False


def forking_helpers(text):
    """Names of the functions of a file whose bodies fork, directly or through another such function."""
    bodies = {}
    for m in FUNCTION_HEAD.finditer(text):
        name = m.group(1)
        if name in ("if", "for", "while", "switch", "catch", "TEST", "TEST_F", "TEST_P", "TYPED_TEST"):
            continue
        bodies.setdefault(name, []).append(block_at(text, m.end() - 1))
    forking = {name for name, blocks in bodies.items() if any(FORKS.search(b) for b in blocks)}
    while True:
        grown = set(forking)
        for name, blocks in bodies.items():
            if name not in grown and any(re.search(r"\b(%s)\s*\(" % "|".join(map(re.escape, forking)), b)
                                         for b in blocks if forking):
                grown.add(name)
        if grown == forking:
            return forking
        forking = grown


def cmake_list(text, name):
    """The words of `set(name ...)`, comments left out."""
    words = []
    inside = False
    for line in text.splitlines():
        code = line.split("#", 1)[0]
        if not inside:
            m = re.match(r"\s*set\(\s*%s\b(.*)" % re.escape(name), code)
            if not m:
                continue
            inside = True
            code = m.group(1)
        words += code.split(")", 1)[0].split()
        if ")" in code:
            return words
    return words if inside else None


def main():
    root = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), ".."))
    with open(os.path.join(root, "cmake", "KavraTestLabels.cmake"), encoding="utf-8") as f:
        labels = f.read()
    threaded = set(cmake_list(labels, "KAVRA_THREADED_SUITES") or [])
    excluded = cmake_list(labels, "KAVRA_NO_THREAD_SANITIZER_TESTS") or []
    checked = cmake_list(labels, "KAVRA_FORKING_TESTS_RUN_UNDER_THREAD_SANITIZER") or []

    findings = []
    all_tests = set()
    for directory, folders, files in os.walk(root):
        folders[:] = [d for d in folders if not d.startswith(".") and not d.startswith("build")]
        if os.sep + "Tests" + os.sep not in directory + os.sep:
            continue
        for name in sorted(files):
            if not name.endswith((".cpp", ".cc", ".h")):
                continue
            path = os.path.join(directory, name)
            with open(path, encoding="utf-8", errors="replace") as f:
                text = strip_comments_and_strings(f.read())
            helpers = forking_helpers(text)
            helper_call = re.compile(r"\b(%s)\s*\(" % "|".join(map(re.escape, helpers))) if helpers else None
            for m in TEST_MACRO.finditer(text):
                suite, test = m.group(2), m.group(3)
                full = suite + "." + test
                all_tests.add(full)
                if suite not in threaded:
                    continue
                brace = text.find("{", m.end())
                if brace == -1:
                    continue
                body = block_at(text, brace)
                why = None
                if FORKS.search(body) or (helper_call and helper_call.search(body)):
                    why = "forks a child process"
                elif joins_itself(body):
                    why = "joins a thread from that thread itself"
                if why and full not in excluded and full not in checked:
                    line = text.count("\n", 0, m.start()) + 1
                    findings.append(
                        "%s:%d: %s %s but is in neither KAVRA_NO_THREAD_SANITIZER_TESTS nor "
                        "KAVRA_FORKING_TESTS_RUN_UNDER_THREAD_SANITIZER (cmake/KavraTestLabels.cmake)"
                        % (os.path.relpath(path, root), line, full, why))
    for listed in excluded + checked:
        if listed not in all_tests:
            findings.append("cmake/KavraTestLabels.cmake: %s is listed but no test has that name" % listed)
    for finding in findings:
        print(finding)
    return 1 if findings else 0


if __name__ == "__main__":
    sys.exit(main())
