-- The history file's schema (PRAGMA user_version 2, application_id 0x53534642).
-- The program makes new files from it; scripts/history.py reads them.
CREATE TABLE IF NOT EXISTS measurements (
    id TEXT PRIMARY KEY,          -- the measurement id the JSON results file carries
    started TEXT NOT NULL,        -- ISO 8601, UTC
    program_version TEXT NOT NULL,
    label TEXT,                   -- --label
    machine_key TEXT NOT NULL,    -- CPU, OpenGL renderer, libraries, kernel
    kind TEXT NOT NULL,           -- single, runs, precision, sweep, count (its figures in its document)
    seconds REAL NOT NULL,        -- --seconds: each trial's budget
    sprites INTEGER NOT NULL,     -- --sprites
    warmup INTEGER NOT NULL,
    sides TEXT NOT NULL,          -- side keys in order, the first the baseline: "sdl,sfml"
    allocator TEXT NOT NULL,
    interrupted INTEGER NOT NULL,
    document TEXT NOT NULL        -- the JSON results document, its trials' frame_times_ms in trials.frame_ms
                                  -- (files saved before kept them in both)
);
CREATE INDEX IF NOT EXISTS measurements_by_machine ON measurements (machine_key, started);
CREATE TABLE IF NOT EXISTS trials (
    measurement_id TEXT NOT NULL REFERENCES measurements (id) ON DELETE CASCADE,
    test TEXT NOT NULL,
    sprites INTEGER NOT NULL,     -- the field's size: the sweep's point, or --sprites
    run INTEGER NOT NULL,         -- from 1
    side TEXT NOT NULL,           -- its key
    frames INTEGER NOT NULL,      -- as the test returned it: 1 for a test that could not be set up
    frames_shown INTEGER NOT NULL,
    seconds REAL NOT NULL,        -- from the timer's start to the last frame shown
    wall_seconds REAL,            -- the whole trial, set-up and clean-up included
    frame_ms BLOB NOT NULL,       -- JSON array: each frame's time, deflated (zlib's format);
                                  -- as text in files of user_version 1
    PRIMARY KEY (measurement_id, test, sprites, run, side)
);
CREATE TABLE IF NOT EXISTS ratios (
    measurement_id TEXT NOT NULL REFERENCES measurements (id) ON DELETE CASCADE,
    test TEXT NOT NULL,
    side TEXT NOT NULL,           -- the contender's key
    baseline TEXT NOT NULL,       -- the key of the side it is compared with
    runs INTEGER NOT NULL,
    percent INTEGER,              -- the ratio of the rates; null when not comparable
    low REAL,                     -- its 95% interval, as fractions; null without one
    high REAL,
    degrees_of_freedom REAL,
    verdict TEXT NOT NULL,
    PRIMARY KEY (measurement_id, test, side)
);
