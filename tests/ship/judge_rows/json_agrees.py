"""Checks that the judge's JSON file says what its table says.

    json_agrees.py TABLE JSON EXIT_STATUS

TABLE is the judge's standard output, JSON the file it wrote with --json,
EXIT_STATUS its exit status. Prints each disagreement and exits with 1 when
there is any; 0 when the two agree: one entry per row, in the table's order,
with the row's name, verdict, score, times, memory and reason, and a summary
that matches the total line.
"""

import json
import re
import sys

ROW_TAIL = re.compile(r"^ +(\d+) +(\d+) ms +(\d+) ms +(\d+)\.(\d) MiB$")
TOTAL = re.compile(
    r"^total {20} {28} *(\d+)/(\d+)  slowest: (.*) \((\d+) ms CPU\); peak memory: (\d+)\.(\d) MiB \((.*)\)$"
)


def shown_mib(kib, whole, tenth):
    """Whether KiB shown as WHOLE.TENTH MiB, cut or rounded to a tenth."""
    shown = int(whole) + int(tenth) / 10
    return abs(kib / 1024 - shown) <= 0.1


def main():
    table_path, json_path, exit_status = sys.argv[1], sys.argv[2], int(sys.argv[3])
    with open(table_path, encoding="ascii") as table_file:
        lines = table_file.read().split("\n")
    if lines and lines[-1] == "":
        lines.pop()
    with open(json_path, encoding="utf-8") as json_file:
        judged = json.load(json_file)
    problems = []

    results = lines[0][len("results: "):] if lines and lines[0].startswith("results: ") else None
    rows, total = [], None
    for line in lines[3:]:
        if line.startswith("    "):
            if not rows or rows[-1]["reason"] is not None:
                problems.append("a reason line under no row: " + repr(line))
            else:
                rows[-1]["reason"] = line[4:]
            continue
        if line.startswith("total "):
            total = TOTAL.match(line)
            if not total:
                problems.append("the total line: " + repr(line))
            continue
        tail = ROW_TAIL.match(line[52:])
        if len(line) < 53 or line[24] != " " or not tail:
            problems.append("not a row: " + repr(line))
            continue
        rows.append(
            {
                "case": line[:24].rstrip(" "),
                "verdict": line[25:52].rstrip(" "),
                "score": int(tail.group(1)),
                "wall_ms": int(tail.group(2)),
                "cpu_ms": int(tail.group(3)),
                "mib": (tail.group(4), tail.group(5)),
                "reason": None,
            }
        )

    if not isinstance(judged, dict) or set(judged) != {"results", "cases", "summary"}:
        print("the JSON is not one object of results, cases and summary: " + repr(judged)[:300])
        return 1
    if judged["results"] != results:
        problems.append(f"results {judged['results']!r}, the table's first line {results!r}")
    cases = judged["cases"]
    if len(cases) != len(rows):
        problems.append(f"{len(cases)} entries for {len(rows)} rows")
    fields = {"case", "verdict", "score", "cpu_ms", "wall_ms", "memory_kib", "reason"}
    for number, (entry, row) in enumerate(zip(cases, rows), 1):
        if set(entry) != fields:
            problems.append(f"entry {number} has the fields {sorted(entry)}")
            continue
        wanted_reason = "" if row["verdict"] == "Correct solution" else row["reason"]
        for key in ("case", "verdict", "score", "cpu_ms", "wall_ms"):
            if entry[key] != row[key]:
                problems.append(f"entry {number}: {key} {entry[key]!r}, the row's {row[key]!r}")
        if entry["reason"] != wanted_reason:
            problems.append(f"entry {number}: reason {entry['reason']!r}, the table's {wanted_reason!r}")
        if not isinstance(entry["memory_kib"], int) or not shown_mib(entry["memory_kib"], *row["mib"]):
            problems.append(f"entry {number}: memory_kib {entry['memory_kib']!r}, the row's {'.'.join(row['mib'])} MiB")

    summary = judged["summary"]
    wanted = {
        "cases": len(rows),
        "judged": sum(row["verdict"] != "Not judged" for row in rows),
        "correct": sum(row["verdict"] == "Correct solution" for row in rows),
        "score": sum(row["score"] for row in rows),
        "possible": 10 * len(rows),
        "exit_status": exit_status,
    }
    if total:
        wanted["score"], wanted["possible"] = int(total.group(1)), int(total.group(2))
        wanted["slowest_case"], wanted["slowest_cpu_ms"] = total.group(3), int(total.group(4))
        if sum(row["score"] for row in rows) != wanted["score"] or 10 * len(rows) != wanted["possible"]:
            problems.append("the total line is not the rows' sum: " + total.group(0))
        # The slowest case and the peak memory are those of the rows.
        by_name = {row["case"]: row for row in rows}
        slowest, peak = by_name.get(total.group(3)), by_name.get(total.group(7))
        if not slowest or slowest["cpu_ms"] != wanted["slowest_cpu_ms"] or any(
            row["cpu_ms"] > slowest["cpu_ms"] for row in rows
        ):
            problems.append("the slowest case is not the row of the most CPU time: " + total.group(0))
        peak_mib = (total.group(5), total.group(6))
        if not peak or peak["mib"] != peak_mib or any(
            (int(row["mib"][0]), int(row["mib"][1])) > (int(peak_mib[0]), int(peak_mib[1])) for row in rows
        ):
            problems.append("the peak memory is not the row of the most memory: " + total.group(0))
    else:
        problems.append("no total line")
    keys = set(wanted) | {"slowest_case", "slowest_cpu_ms", "peak_memory_kib"}
    if set(summary) != keys:
        problems.append(f"the summary has the fields {sorted(summary)}")
    for key, value in wanted.items():
        if summary.get(key) != value:
            problems.append(f"summary {key} {summary.get(key)!r}, the table's {value!r}")
    if total and not (
        isinstance(summary.get("peak_memory_kib"), int)
        and shown_mib(summary["peak_memory_kib"], total.group(5), total.group(6))
    ):
        problems.append(f"summary peak_memory_kib {summary.get('peak_memory_kib')!r}, the total line's "
                        f"{total.group(5)}.{total.group(6)} MiB")
    for problem in problems:
        print(problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
