"""Every relative link in the README and docs/ points to a file that exists,
and to a heading of it where the link names one."""

import pathlib
import re
import unittest

ROOT = pathlib.Path(__file__).resolve().parent.parent
LINK = re.compile(r"!?\[[^\]]*\]\(([^)\s]+)\)")
FENCE = re.compile(r"^```.*?^```", re.M | re.S)


def anchors(page):
    """The anchors a Markdown renderer gives the page's headings."""
    found = set()
    for line in FENCE.sub("", page.read_text(encoding="utf-8")).splitlines():
        heading = re.match(r"#+ (.*)", line)
        if heading:
            slug = re.sub(r"[^\w\- ]", "", heading.group(1).strip().lower()).replace(" ", "-")
            found.add(slug)
    return found


def broken_links(page):
    broken = []
    text = FENCE.sub("", page.read_text(encoding="utf-8"))
    for target in LINK.findall(text):
        if re.match(r"[a-z]+:", target):
            continue
        path, _, anchor = target.partition("#")
        linked = (page.parent / path).resolve() if path else page
        if not linked.exists():
            broken.append(f"{target}: no such file")
        elif anchor and linked.suffix == ".md" and anchor not in anchors(linked):
            broken.append(f"{target}: no such heading")
    return broken


class Links(unittest.TestCase):
    def test_every_relative_link_points_to_a_file_and_heading_that_exist(self):
        pages = [ROOT / "README.md", *sorted((ROOT / "docs").glob("*.md"))]
        self.assertGreater(len(pages), 1)
        for page in pages:
            with self.subTest(page=page.name):
                self.assertEqual(broken_links(page), [])

    def test_a_broken_link_and_a_missing_heading_are_found(self):
        import tempfile
        with tempfile.TemporaryDirectory() as directory:
            page = pathlib.Path(directory) / "page.md"
            (pathlib.Path(directory) / "other.md").write_text("# A heading: `--here`\n")
            page.write_text("[a](other.md#a-heading---here) [b](missing.md) [c](other.md#nowhere) "
                            "[d](https://example.org/x) [e](#top)\n# Top\n```\n[f](fenced.md)\n```\n")
            self.assertEqual(broken_links(page), ["missing.md: no such file", "other.md#nowhere: no such heading"])


if __name__ == "__main__":
    unittest.main()
