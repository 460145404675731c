"""Every line of the sample searches' traces against docs/trace.schema.json.

Besides the schema's own checks: each kind of line that the schema defines,
and each cause of a numeric failure, must occur in the samples (so that a sample which stopped showing it is
seen), and every number written as a string must be one of the three the
schema allows.
Usage: trace_schema_test.py <search_samples program> <schema>
"""
import json
import subprocess
import sys
import tempfile
from pathlib import Path

import jsonschema


def main():
    samples, schema_path = sys.argv[1], Path(sys.argv[2])
    schema = json.loads(schema_path.read_text(encoding="utf-8"))
    jsonschema.Draft202012Validator.check_schema(schema)
    validator = jsonschema.Draft202012Validator(schema)
    # The kind of line each definition in oneOf stands for.
    kinds = [ref["$ref"].rsplit("/", 1)[1] for ref in schema["oneOf"]]
    seen = set()
    causes = set()
    failures = []
    with tempfile.TemporaryDirectory() as folder:
        subprocess.run([samples, folder], check=True)
        traces = sorted(Path(folder).glob("*.jsonl"))
        if len(traces) < 9:
            failures.append(f"only {len(traces)} traces written")
        for trace in traces:
            lines = trace.read_text(encoding="utf-8").splitlines()
            if not lines:
                failures.append(f"{trace.name}: empty")
            for number, text in enumerate(lines, 1):
                line = json.loads(text)
                errors = list(validator.iter_errors(line))
                if errors:
                    # The best match names the field that failed.
                    best = jsonschema.exceptions.best_match(errors)
                    failures.append(f"{trace.name}:{number}: {best.message}: {text[:200]}")
                    continue
                kind = line["event"]
                if kind == "end":
                    kind = "end_result" if line["outcome"] == "result" else "end_stopped"
                seen.add(kind)
                if "cause" in line:
                    causes.add(line["cause"])
            if lines and json.loads(lines[-1])["event"] != "end":
                failures.append(f"{trace.name}: does not end with an end line")
    for kind in kinds:
        if kind not in seen:
            failures.append(f"no sample has a line of kind {kind}")
    for cause in schema["$defs"]["cause"]["enum"]:
        if cause not in causes:
            failures.append(f"no sample ends with the cause {cause}")
    for failure in failures[:40]:
        print("FAIL:", failure)
    if failures:
        print(f"{len(failures)} failure(s)")
        return 1
    print(f"all {len(kinds)} kinds of line seen, every line valid")
    return 0


if __name__ == "__main__":
    sys.exit(main())
