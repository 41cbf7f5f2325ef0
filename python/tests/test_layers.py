"""The pythonic helpers over archives, compacted files and workbooks, each
on small files of the test's own folder."""
import datetime
import os
import shutil

import pytest

import tvstd
import tvstd.archive
import tvstd.compaction
import tvstd.xls
from conftest import ROOT


def write(path, data):
    path.parent.mkdir(parents=True, exist_ok=True)
    path.write_bytes(data)
    return path


def test_archive_add_list_extract(in_tmp, component):
    write(in_tmp / "src" / "a.txt", b"alpha\n")
    write(in_tmp / "src" / "tree" / "b.txt", b"beta " * 1000)
    path = in_tmp / "t.arc"
    with tvstd.archive.open(path, "w", component=component) as a:
        a.add(in_tmp / "src" / "a.txt")
        a.add(in_tmp / "src" / "tree")
        assert a.names() == ["a.txt", "b.txt"]
        assert len(a) == 2 and "b.txt" in a
    with tvstd.archive.open(path, "r", component=component) as a:
        a.extract("b.txt", in_tmp / "one")
        a.extractall(in_tmp / "all")
        with pytest.raises(tvstd.archive.ArchiveError):
            a.add(in_tmp / "src" / "a.txt")  # opened for reading
    assert (in_tmp / "one" / "b.txt").read_bytes() == b"beta " * 1000
    assert sorted(os.listdir(in_tmp / "one")) == ["b.txt"]
    assert (in_tmp / "all" / "a.txt").read_bytes() == b"alpha\n"
    # "a" adds to an existing archive, and creates a missing one.
    with tvstd.archive.open(path, component=component) as a:
        a.add(write(in_tmp / "c.txt", b"gamma"))
        assert a.names() == ["a.txt", "b.txt", "c.txt"]
    with tvstd.archive.open(in_tmp / "new.arc", component=component) as a:
        assert a.names() == []


def test_archive_errors_carry_the_components_message(in_tmp, component):
    with tvstd.archive.open(in_tmp / "t.arc", "w", component=component) as a:
        a.add(write(in_tmp / "a.txt", b"x"))
    with pytest.raises(tvstd.Error) as e:
        tvstd.archive.open(write(in_tmp / "bad.arc", b"not an archive" * 10), "r",
                           component=component)
    assert e.value.id and e.value.text
    with tvstd.archive.open(in_tmp / "t.arc", "r", component=component) as a:
        with pytest.raises(tvstd.archive.ArchiveError):
            a.extract("missing.txt", in_tmp / "out")


def test_compact_and_uncompact_round_trip(in_tmp, component):
    data = b"".join(b"line %d of a text that repeats\n" % (k % 50) for k in range(4000))
    src = write(in_tmp / "data.txt", data)
    tvstd.compaction.compact(src, in_tmp / "data.cmp", component=component)
    assert os.path.getsize(in_tmp / "data.cmp") < len(data) // 4
    assert tvstd.compaction.uncompressed_size(in_tmp / "data.cmp", component=component) == len(data)
    tvstd.compaction.uncompact(in_tmp / "data.cmp", in_tmp / "back.txt", component=component)
    assert (in_tmp / "back.txt").read_bytes() == data


def test_compaction_errors(in_tmp, component):
    with pytest.raises(tvstd.compaction.CompactionError) as e:
        tvstd.compaction.compact(in_tmp / "missing", in_tmp / "x.cmp", component=component)
    assert e.value.id == 1
    with pytest.raises(tvstd.compaction.CompactionError) as e:
        tvstd.compaction.uncompact(in_tmp / "missing", in_tmp / "x", component=component)
    assert e.value.id == 1


def test_xls_rows_of_python_values(in_tmp, component):
    book = in_tmp / "book.xls"
    shutil.copyfile(os.path.join(ROOT, "tests", "fixtures", "xls", "xlwt_biff8.xls"), book)
    rows = tvstd.xls.read(book, component=component)
    assert rows[0] == ["Entier", "Décimal", "Texte", "Date", "Heure", "Booléen", "Mixte", "Vide"]
    assert rows[1][:5] == [42, 3.25, "Été", datetime.date(2000, 1, 1), datetime.time(12, 0)]
    assert rows[2][:5] == [-7, -0.5, "€uro", datetime.date(1999, 12, 31),
                           datetime.time(18, 30, 15)]
    assert [r[6] for r in rows[1:3]] == ["1", "deux"]  # a mixed column is text
    assert all(r[7] is None for r in rows[1:])
    assert len({len(r) for r in rows}) == 1


def test_xls_missing_file(in_tmp, component):
    with pytest.raises(tvstd.xls.XlsError, match="missing.xls"):
        tvstd.xls.read(in_tmp / "missing.xls", component=component)


def test_helpers_default_to_a_shared_instance(in_tmp):
    src = write(in_tmp / "a.txt", b"abc" * 100)
    tvstd.compaction.compact(src, in_tmp / "a.cmp")
    tvstd.compaction.uncompact(in_tmp / "a.cmp", in_tmp / "b.txt")
    assert (in_tmp / "b.txt").read_bytes() == b"abc" * 100
    assert tvstd.shared() is tvstd.shared()
