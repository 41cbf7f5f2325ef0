"""The binding's own surface: loading, names, Python values in and out,
output arguments, errors and the instance's life."""
import decimal
import os
import shutil
import subprocess
import sys

import pytest

import tvstd


def test_acceptance_line():
    package_dir = os.path.dirname(os.path.dirname(os.path.abspath(tvstd.__file__)))
    env = dict(os.environ, PYTHONPATH=package_dir)
    out = subprocess.run(
        [sys.executable, "-c",
         'import tvstd; c = tvstd.Component(); print(c.EstPair(-4), c.DateVersChaine("20240101"))'],
        env=env, capture_output=True, text=True, check=True).stdout
    assert out == "True 01/01/2024\n"


def test_names_in_both_languages_any_case_and_accents(component):
    assert component.EstPair(-4) is True
    assert component.IsEven(-3) is False
    assert component.ESTIMPAIR(7) is True
    assert getattr(component, "DateDifférence")("20000101", "20000301") == 60
    assert component.call("datedifference", "20000301", "20000101") == -60
    assert component.zipLecture == component.constant("zipLecture")
    assert "EstPair" in component.functions()
    with pytest.raises(AttributeError):
        component.NoSuchRoutine


@pytest.mark.parametrize("expr, expected", [
    (lambda c: c.EstPair(True), False),               # a boolean reaches an integer
    (lambda c: c.EstPair(4.9), True),                 # a real is cut toward zero
    (lambda c: c.eVersDevise(15.24, c.eDEM), decimal.Decimal("29.81")),
    (lambda c: c.eVersDevise(decimal.Decimal("15.24"), c.eDEM), decimal.Decimal("29.81")),
    (lambda c: c.eTauxDeChange(c.eFRF), 6.55957),
    (lambda c: c.EntierVersMoisEnLettre(c.DateVersEntier("20010815")), "Août"),
])
def test_values_in_and_out(component, expr, expected):
    got = expr(component)
    assert got == expected and type(got) is type(expected)


def test_output_arguments_come_back_in_a_tuple(component):
    converted, loss = component.eVersEuro(100, component.eFRF, 2, None)
    assert (converted, loss) == (decimal.Decimal("15.24"), decimal.Decimal("0.03"))
    # A constant is not written into, so only the result comes back.
    assert component.eVersEuro(100, component.eFRF, 2, tvstd.Const(0)) == decimal.Decimal("15.24")


def test_text_travels_as_windows_1252(component):
    zone = "Zé€"
    assert component.MemCrée(zone)
    assert component.MemAjoute(zone, 1, "œuvre ÿ €")
    assert component.MemPremier(zone) == "œuvre ÿ €"


def test_refused_values_raise_before_the_call(component):
    with pytest.raises(TypeError, match="no overload takes \\(string\\)"):
        component.EstPair("quatre")
    with pytest.raises(ValueError, match="does not fit in 32 bits"):
        component.EstPair(1 << 32)
    with pytest.raises(ValueError, match="Currency range"):
        component.eVersDevise(decimal.Decimal("1e30"), component.eDEM)


def test_error_records_raise_in_the_chosen_language(component):
    with pytest.raises(tvstd.Error) as e:
        component.EntierVersHeure(-1)
    assert (e.value.id, e.value.text) == (79, "paramètre négatif")
    with tvstd.Component(lang="en") as english:
        with pytest.raises(tvstd.Error) as e:
            english.EntierVersHeure(-1)
    assert (e.value.id, e.value.text) == (79, "negative parameter")
    # The instance goes on after an error.
    assert component.EstPair(2)


def test_close_releases_and_instances_are_separate():
    a, b = tvstd.Component(), tvstd.Component()
    assert a.MemCrée("S") and a.MemAjoute("S", 1, "x")
    with pytest.raises(tvstd.Error):
        b.MemPremier("S")
    a.close()
    assert a.closed
    a.close()
    with pytest.raises(ValueError):
        a.EstPair(2)
    assert b.EstPair(2)
    del b


def test_custom_rates():
    with tvstd.Component(rates={"GBP": "0.80"}) as c:
        assert c.eTauxDeChange(c.eGBP) == 0.8
    with pytest.raises(ValueError):
        tvstd.Component(rates={"EUR": 2})


def test_a_missing_library_is_reported(tmp_path):
    with pytest.raises(OSError):
        tvstd.Component(str(tmp_path / "libtv553std.so"))


@pytest.mark.skipif(sys.platform == "win32", reason="the shared-object names")
def test_the_library_is_found_beside_the_package_under_either_name(tmp_path, monkeypatch):
    package = tmp_path / "site" / "tvstd"
    package.mkdir(parents=True)
    real = package / "libtv553std.so.5.5.3"
    shutil.copyfile(os.environ["TVSTD_LIBRARY"], real)
    monkeypatch.delenv("TVSTD_LIBRARY")
    monkeypatch.setattr(tvstd, "__file__", str(package / "__init__.py"))
    assert tvstd.find_library() == str(real)
    os.symlink(real.name, package / "libtv553std.so.5")
    assert tvstd.find_library() == str(package / "libtv553std.so.5")
    with tvstd.Component() as c:
        assert c.path == str(package / "libtv553std.so.5") and c.IsOdd(3)
