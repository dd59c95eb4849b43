"""Plain helpers of the checks that run kestrin-convert over files they
write: ImageMagick's presence, a scratch folder, and the tally of what was
checked and what failed."""

import contextlib
import shutil
import tempfile


def imagemagick_missing():
    """True, having said so, when ImageMagick's convert is not installed."""
    if shutil.which("convert") is None:
        print("ImageMagick's convert is not installed")
        return True
    return False


@contextlib.contextmanager
def scratch_folder(prefix):
    """A new folder, removed with everything in it afterwards."""
    where = tempfile.mkdtemp(prefix=prefix)
    try:
        yield where
    finally:
        shutil.rmtree(where, ignore_errors=True)


class Tally:
    """Counts what a check looked at and what failed; each failure is printed
    as it is found."""

    def __init__(self):
        self.checked = 0
        self.failures = 0

    def report(self, name, problems):
        self.checked += 1
        for problem in problems:
            self.failures += 1
            print(f"FAIL {name}: {problem}")

    def exit_status(self, what):
        """Prints the sum and gives the check's exit status."""
        print(f"{self.checked} {what} checked, {self.failures} failures")
        return 1 if self.failures else 0
