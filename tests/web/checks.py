"""The browser tests' tally: one line per check, "ok" or "FAIL" and what
failed, and the counts for the closing "N passed, N failed" line."""


class Checks:
    def __init__(self):
        self.passed = 0
        self.failed = 0

    def check(self, ok, what, detail=""):
        if ok:
            self.passed += 1
            print("ok   " + what)
        else:
            self.failed += 1
            print("FAIL " + what + (": " + detail if detail else ""))
        return ok
