"""The documentation's link check: what it reports and what it lets pass."""

import importlib.machinery
import importlib.util
import pathlib

import pytest

_SCRIPT = pathlib.Path(__file__).resolve().parents[2] / "tools" / "check-doc-links"
_loader = importlib.machinery.SourceFileLoader("check_doc_links", str(_SCRIPT))
_spec = importlib.util.spec_from_loader("check_doc_links", _loader)
check = importlib.util.module_from_spec(_spec)
_loader.exec_module(check)


@pytest.mark.parametrize("heading, anchor", [
    ("Set-up on a fresh Debian 12 machine", "set-up-on-a-fresh-debian-12-machine"),
    ("The `tools/` scripts", "the-tools-scripts"),
    ("Limits and errors", "limits-and-errors"),
    ("Signals, exit status and usage errors", "signals-exit-status-and-usage-errors"),
    ("Python and the cluster (Dask)", "python-and-the-cluster-dask"),
    ("A [linked](other.md) heading", "a-linked-heading"),
    ("snake_case stays", "snake_case-stays"),
    ("Start-up", "start-up"),
])
def test_slug(heading, anchor):
    assert check.slug(heading) == anchor


def _problems(tmp_path, files, page="README.md"):
    for name, text in files.items():
        path = tmp_path / name
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_text(text, encoding="utf-8")
    return [(line, target) for line, target, _ in check.problems(tmp_path, tmp_path / page)]


# Each case: the pages, and the (line, target) pairs the check must report
# for README.md.
CASES = {
    "a page that exists": ({"README.md": "[x](docs/a.md)\n", "docs/a.md": "# A\n"}, []),
    "a missing page": ({"README.md": "see [x](docs/gone.md)\n"}, [(1, "docs/gone.md")]),
    "a missing image": ({"README.md": "\n![shot](docs/shot.png)\n"}, [(2, "docs/shot.png")]),
    "an anchor that exists": ({"README.md": "[x](docs/a.md#the-part)\n", "docs/a.md": "# A\n\n## The part\n"}, []),
    "an anchor that does not": ({"README.md": "[x](docs/a.md#gone)\n", "docs/a.md": "# A\n"}, [(1, "docs/a.md#gone")]),
    "an anchor within the page": ({"README.md": "# Top\n\n## Two words\n\n[x](#two-words) [y](#three)\n"}, [(5, "#three")]),
    "a repeated heading numbered": ({"README.md": "## Use\n\n## Use\n\n[a](#use-1) [b](#use-2)\n"}, [(5, "#use-2")]),
    "a heading inside code is none": ({"README.md": "```\n# not a heading\n```\n[x](#not-a-heading)\n"}, [(4, "#not-a-heading")]),
    "links inside code are text": ({"README.md": "`[x](gone.md)`\n\n```md\n[y](gone.md)\n```\n"}, []),
    "web addresses are not checked": ({"README.md": "[a](https://example.org/x) [b](mailto:a@b.c)\n"}, []),
    "a link out of the checkout": ({"README.md": "[x](../outside.md)\n"}, [(1, "../outside.md")]),
    "an anchor into a picture": ({"README.md": "[x](shot.png#top)\n", "shot.png": ""}, [(1, "shot.png#top")]),
    "a reference definition": ({"README.md": "[x][r]\n\n[r]: docs/gone.md\n"}, [(3, "docs/gone.md")]),
    "a link from a page in a folder": ({"README.md": "", "docs/a.md": "[r](../README.md) [b](b.md)\n", "docs/b.md": ""}, []),
    "two links on one line": ({"README.md": "[a](x.md) and [b](y.md)\n", "x.md": ""}, [(1, "y.md")]),
}


@pytest.mark.parametrize("files, expected", CASES.values(), ids=CASES.keys())
def test_problems(tmp_path, files, expected):
    assert _problems(tmp_path, files) == expected


def test_a_broken_page_in_docs_fails_the_check(tmp_path, capsys):
    (tmp_path / "docs").mkdir()
    (tmp_path / "README.md").write_text("[manual](docs/a.md)\n")
    (tmp_path / "docs" / "a.md").write_text("# A\n\nsee [b](b.md#part)\n")
    assert check.main(["check-doc-links", str(tmp_path)]) == 1
    assert capsys.readouterr().out == "docs/a.md:3: b.md#part: no such file\n"

