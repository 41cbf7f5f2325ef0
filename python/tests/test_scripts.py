"""The shell's scripts through the shell and through the binding: the same
lines out, so that both implementations of the call rules agree."""
import os
import subprocess

import pytest

import tvstd
from conftest import ROOT, tvhost_path
from tlscript import Runner

SCRIPTS = os.path.join(ROOT, "tests", "scripts")
FIXTURES = os.path.join(ROOT, "tests", "fixtures")
CASES = ["dates", "parity", "memzone_euro", "values", "utf8", "utilities", "archive", "xls",
         "crypt", "messages", "registry"]


@pytest.mark.parametrize("name", CASES)
def test_script_agrees_with_the_shell(name, tmp_path, monkeypatch):
    tvhost = tvhost_path()
    if not tvhost:
        pytest.skip("no tvhost")
    with open(os.path.join(SCRIPTS, name + ".tl"), encoding="utf-8") as f:
        text = f.read().replace("@TVSTD_FIXTURES@", FIXTURES)
    script = tmp_path / (name + ".tl")
    script.write_text(text, encoding="utf-8")
    shell_dir = tmp_path / "shell"
    binding_dir = tmp_path / "binding"
    shell_dir.mkdir()
    binding_dir.mkdir()
    env = dict(os.environ, TVSTD_REGISTRY=str(tmp_path / "shell.db"))
    env.pop("TVHOST_RATES", None)
    shell = subprocess.run([tvhost, "--component", os.environ["TVSTD_LIBRARY"], str(script)],
                           cwd=shell_dir, env=env, capture_output=True, check=False)
    expected = shell.stdout.decode("utf-8").replace("\r\n", "\n").splitlines()

    monkeypatch.setenv("TVSTD_REGISTRY", str(tmp_path / "binding.db"))
    monkeypatch.chdir(binding_dir)
    with tvstd.Component() as c:
        got = "\n".join(Runner(c, []).run(text)).replace("\r\n", "\n").splitlines()
    assert len(expected) >= 2
    assert got == expected
