-- The Examora class results journal on a PostgreSQL server. Run it once, as the owner of the
-- database that the computer room will use:
--
--     createdb examora
--     psql -d examora -f examora-journal.sql
--
-- It makes the tables and two group roles. Give each login one of them, for example
--
--     CREATE ROLE klass LOGIN IN ROLE examora_pupils;     -- the pupils' computers
--     CREATE ROLE ivanova LOGIN IN ROLE examora_teachers; -- a teacher
--     \password klass
--
-- and put the password into ~/.pgpass on each computer (host:port:database:user:password,
-- mode 0600). Examora itself never stores a password.
--
-- Pupils may only add results; teachers may read and delete them. Nobody but the owner may
-- change a result.

BEGIN;

CREATE TABLE IF NOT EXISTS examora_schema (version integer NOT NULL);

CREATE TABLE IF NOT EXISTS results (
    id uuid PRIMARY KEY,
    started_utc timestamptz NOT NULL, started_offset integer NOT NULL,
    finished_utc timestamptz NOT NULL, finished_offset integer NOT NULL,
    test_file_name text NOT NULL, test_path text NOT NULL, test_sha256 text NOT NULL,
    question_count integer NOT NULL, correct_count integer NOT NULL,
    mark integer NOT NULL, max_mark integer NOT NULL, wrong_list text NOT NULL,
    login text NOT NULL, computer text NOT NULL, pupil_name text NOT NULL,
    program_version text NOT NULL);

CREATE TABLE IF NOT EXISTS answers (
    result_id uuid NOT NULL REFERENCES results(id) ON DELETE CASCADE,
    question_number integer NOT NULL, button integer NOT NULL, is_right boolean NOT NULL,
    PRIMARY KEY (result_id, question_number));

CREATE INDEX IF NOT EXISTS results_by_finish ON results (finished_utc);
CREATE INDEX IF NOT EXISTS results_by_test ON results (test_file_name, finished_utc);

-- Exam mode: how a run ended, its rules and order, where each answer was shown (0 for the
-- test file's own order). Run over an older journal, the script brings it up to date.
ALTER TABLE results ADD COLUMN IF NOT EXISTS run_end text NOT NULL DEFAULT 'finished';
ALTER TABLE results ADD COLUMN IF NOT EXISTS exam_settings text NOT NULL DEFAULT '';
ALTER TABLE results ADD COLUMN IF NOT EXISTS order_seed text NOT NULL DEFAULT '';
ALTER TABLE answers ADD COLUMN IF NOT EXISTS shown_number integer NOT NULL DEFAULT 0;
ALTER TABLE answers ADD COLUMN IF NOT EXISTS shown_button integer NOT NULL DEFAULT 0;

-- The version this script makes; Examora migrates older ones and refuses newer ones.
INSERT INTO examora_schema (version)
    SELECT 3 WHERE NOT EXISTS (SELECT 1 FROM examora_schema);
UPDATE examora_schema SET version = 3 WHERE version < 3;

DO $$
BEGIN
    IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = 'examora_pupils') THEN
        CREATE ROLE examora_pupils NOLOGIN;
    END IF;
    IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = 'examora_teachers') THEN
        CREATE ROLE examora_teachers NOLOGIN;
    END IF;
END
$$;

REVOKE ALL ON examora_schema, results, answers FROM PUBLIC;
GRANT SELECT ON examora_schema TO examora_pupils, examora_teachers;
GRANT INSERT ON results, answers TO examora_pupils;
GRANT SELECT, DELETE ON results, answers TO examora_teachers;

COMMIT;
