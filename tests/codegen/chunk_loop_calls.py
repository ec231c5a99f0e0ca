#!/usr/bin/env python3
"""The vector path's chunk loops call no function.

    chunk_loop_calls.py PROGRAM

Disassembles every instantiation in PROGRAM (objdump -d) of the two
functions that hold the vector path's chunk loops, scorer::score_chunks
(the chunk loop) and scorer::score_wide_run (the wide run's loop), builds
the control flow graph of its instructions, and finds its loop: the
innermost natural loop (a back edge to a header that dominates it, and
every instruction that reaches the edge without passing the header) that
holds the function's first vpshufb, the byte shuffle with which
byte_classes begins each chunk. Fails, naming the callee, if that loop
holds a call: a helper that the compiler stopped inlining (write_text once)
would cost a call per ticket in a loop meant to call none.

When the code changes so that the loop cannot be found this way (no
vpshufb, say, after classify64 is rewritten), the script fails saying so:
then choose another instruction that only the chunk loop's first phase
executes, and name it in ANCHOR.
"""
import re
import subprocess
import sys

FUNCTION = re.compile(r"^(?:\S.* )?(scorer::(?:score_chunks|score_wide_run)<.*)$")
ANCHOR = "vpshufb"
INSTRUCTION = re.compile(r"^\s*([0-9a-f]+):\s+(\S+)\s*(.*)$")
TARGET = re.compile(r"^([0-9a-f]+)\b")
UNCONDITIONAL = {"jmp", "jmpq", "ret", "retq", "ud2"}


def functions(program):
    """The instructions of each instantiation: name -> [(address, mnemonic, operands)]."""
    text = subprocess.run(["objdump", "-d", "-C", "--no-show-raw-insn", program], check=True,
                          capture_output=True, text=True).stdout
    found, current = {}, None
    for line in text.splitlines():
        header = re.match(r"^[0-9a-f]+ <(.*)>:$", line)
        if header:
            wanted = FUNCTION.match(header.group(1))
            current = wanted.group(1) if wanted else None
            if current:
                found[current] = []
            continue
        match = INSTRUCTION.match(line)
        if current and match:
            found[current].append((int(match.group(1), 16), match.group(2), match.group(3)))
    return found


def successors(code):
    """For each instruction's index, the indexes it may pass control to."""
    index_of = {address: i for i, (address, _, _) in enumerate(code)}
    edges = []
    for i, (_, mnemonic, operands) in enumerate(code):
        out = []
        if mnemonic.startswith("j"):
            target = TARGET.match(operands)
            if target and int(target.group(1), 16) in index_of:
                out.append(index_of[int(target.group(1), 16)])
        if mnemonic not in UNCONDITIONAL and i + 1 < len(code):
            out.append(i + 1)
        edges.append(out)
    return edges


def dominators(edges):
    """dom[i]: the set of instructions that every path from the entry to i passes."""
    count = len(edges)
    # Only what the entry reaches counts: padding after a jump reaches
    # nothing's dominators.
    reachable, stack = {0}, [0]
    while stack:
        for j in edges[stack.pop()]:
            if j not in reachable:
                reachable.add(j)
                stack.append(j)
    preds = [[] for _ in range(count)]
    for i, out in enumerate(edges):
        if i in reachable:
            for j in out:
                preds[j].append(i)
    everything = frozenset(range(count))
    dom = [everything] * count
    dom[0] = frozenset([0])
    changed = True
    while changed:
        changed = False
        for i in range(1, count):
            reached = [dom[p] for p in preds[i]]
            new = (frozenset.intersection(*reached) if reached else frozenset()) | {i}
            if new != dom[i]:
                dom[i], changed = new, True
    return dom, preds


def innermost_loop(edges, anchor):
    """The smallest natural loop that holds the anchor, as a set of indexes."""
    dom, preds = dominators(edges)
    best = None
    for tail, out in enumerate(edges):
        for header in out:
            if header not in dom[tail]:
                continue  # not a back edge
            body, stack = {header, tail}, [tail]
            while stack:
                node = stack.pop()
                for p in preds[node]:
                    if p not in body:
                        body.add(p)
                        stack.append(p)
            if anchor in body and (best is None or len(body) < len(best)):
                best = body
    return best


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: chunk_loop_calls.py PROGRAM")
    found = functions(sys.argv[1])
    if not found:
        print(f"FAIL no scorer::score_chunks<...> or score_wide_run<...> in {sys.argv[1]} "
              "(inlined, or another name): see this script's header")
        return 1
    failures = 0
    for name, code in sorted(found.items()):
        short = re.sub(r"\(.*", "", name)
        anchors = [i for i, (_, mnemonic, _) in enumerate(code) if mnemonic == ANCHOR]
        loop = innermost_loop(successors(code), anchors[0]) if anchors else None
        if loop is None:
            print(f"FAIL {short}: no loop around a {ANCHOR}: see this script's header")
            failures += 1
            continue
        calls = [code[i] for i in sorted(loop) if code[i][1].startswith("call")]
        if calls:
            for address, _, operands in calls:
                print(f"FAIL {short}: the chunk loop calls at {address:x}: {operands[:160]}")
            failures += 1
        else:
            print(f"ok   {short}: a chunk loop of {len(loop)} instructions, no call")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
