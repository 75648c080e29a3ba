-- The history's schema on a PostgreSQL server: the file's (schema.sql), its
-- columns the same, with a column seq where the file orders by its rowid,
-- and a table of one row where the file keeps its application_id and
-- user_version.
CREATE TABLE sdl_sfml_bench_history (
    application_id INTEGER NOT NULL,
    schema_version INTEGER NOT NULL
);
CREATE TABLE measurements (
    id TEXT PRIMARY KEY,
    started TEXT NOT NULL,
    program_version TEXT NOT NULL,
    label TEXT,
    machine_key TEXT NOT NULL,
    kind TEXT NOT NULL,
    seconds DOUBLE PRECISION NOT NULL,
    sprites INTEGER NOT NULL,
    warmup INTEGER NOT NULL,
    sides TEXT NOT NULL,
    allocator TEXT NOT NULL,
    interrupted INTEGER NOT NULL,
    document TEXT NOT NULL,
    seq BIGINT GENERATED ALWAYS AS IDENTITY
);
CREATE INDEX measurements_by_machine ON measurements (machine_key, started);
CREATE INDEX measurements_in_order ON measurements (started, seq);
CREATE TABLE trials (
    measurement_id TEXT NOT NULL REFERENCES measurements (id) ON DELETE CASCADE,
    test TEXT NOT NULL,
    sprites INTEGER NOT NULL,
    run INTEGER NOT NULL,
    side TEXT NOT NULL,
    frames INTEGER NOT NULL,
    frames_shown INTEGER NOT NULL,
    seconds DOUBLE PRECISION NOT NULL,
    wall_seconds DOUBLE PRECISION,
    frame_ms TEXT NOT NULL,
    seq BIGINT GENERATED ALWAYS AS IDENTITY,
    PRIMARY KEY (measurement_id, test, sprites, run, side)
);
CREATE TABLE ratios (
    measurement_id TEXT NOT NULL REFERENCES measurements (id) ON DELETE CASCADE,
    test TEXT NOT NULL,
    side TEXT NOT NULL,
    baseline TEXT NOT NULL,
    runs INTEGER NOT NULL,
    percent BIGINT,
    low DOUBLE PRECISION,
    high DOUBLE PRECISION,
    degrees_of_freedom DOUBLE PRECISION,
    verdict TEXT NOT NULL,
    seq BIGINT GENERATED ALWAYS AS IDENTITY,
    PRIMARY KEY (measurement_id, test, side)
);
