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
--
-- Tests published to the server: the teachers publish, close and reopen them and watch the
-- runs; the pupils take them only through the functions of the schema examora, which run with
-- the teachers' rights. The right answers lie in the schema examora_key, which the pupils cannot
-- use. Run this as a superuser or a member of examora_teachers (the functions belong to that
-- role). An older journal is upgraded by running this again, or by the teacher's Examora.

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
-- The journal window's other orders, ties by id (the texts' below, in the Russian order).
CREATE INDEX IF NOT EXISTS results_by_share ON results
    ((CASE WHEN question_count > 0 THEN CAST(correct_count AS DOUBLE PRECISION) / question_count
      ELSE -1 END), id);
CREATE INDEX IF NOT EXISTS results_by_mark ON results (mark, id);

-- Exam mode: how a run ended, its rules and order, where each answer was shown (0 for the
-- test file's own order). Run over an older journal, the script brings it up to date.
ALTER TABLE results ADD COLUMN IF NOT EXISTS run_end text NOT NULL DEFAULT 'finished';
ALTER TABLE results ADD COLUMN IF NOT EXISTS exam_settings text NOT NULL DEFAULT '';
ALTER TABLE results ADD COLUMN IF NOT EXISTS order_seed text NOT NULL DEFAULT '';
ALTER TABLE answers ADD COLUMN IF NOT EXISTS shown_number integer NOT NULL DEFAULT 0;
ALTER TABLE answers ADD COLUMN IF NOT EXISTS shown_button integer NOT NULL DEFAULT 0;

-- The journal window orders its texts as a Russian reader expects: in ICU's Russian, or the
-- server's own Russian where it has no ICU, else by code points. A journal older than this
-- gets the text orders' indexes made again in it.
DO $$
BEGIN
    IF NOT EXISTS (SELECT 1 FROM pg_collation WHERE collname = 'examora_ru'
                   AND collnamespace = 'public'::regnamespace) THEN
        IF EXISTS (SELECT 1 FROM pg_collation WHERE collprovider = 'i') THEN
            CREATE COLLATION public.examora_ru (provider = icu, locale = 'ru-RU');
        ELSIF EXISTS (SELECT 1 FROM pg_collation WHERE collname = 'ru_RU.utf8') THEN
            CREATE COLLATION public.examora_ru FROM "ru_RU.utf8";
        ELSE
            CREATE COLLATION public.examora_ru FROM "C";
        END IF;
    END IF;
    IF (SELECT coalesce(max(version), 0) FROM examora_schema) < 6 THEN
        DROP INDEX IF EXISTS results_by_pupil;
        DROP INDEX IF EXISTS results_by_computer;
        DROP INDEX IF EXISTS results_by_test_id;
    END IF;
END
$$;
CREATE INDEX IF NOT EXISTS results_by_pupil ON results
    ((CASE WHEN pupil_name = '' THEN '(' || login || ')' ELSE pupil_name END)
     COLLATE public.examora_ru, id);
CREATE INDEX IF NOT EXISTS results_by_computer ON results (computer COLLATE public.examora_ru, id);
CREATE INDEX IF NOT EXISTS results_by_test_id ON results
    (test_file_name COLLATE public.examora_ru, id);

-- The version this script makes; Examora migrates older ones and refuses newer ones.
INSERT INTO examora_schema (version)
    SELECT 6 WHERE NOT EXISTS (SELECT 1 FROM examora_schema);
UPDATE examora_schema SET version = 6 WHERE version < 6;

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

CREATE SCHEMA IF NOT EXISTS examora AUTHORIZATION examora_teachers;

REVOKE ALL ON SCHEMA examora FROM PUBLIC;

GRANT USAGE ON SCHEMA examora TO examora_pupils, examora_teachers;

CREATE SCHEMA IF NOT EXISTS examora_key;

REVOKE ALL ON SCHEMA examora_key FROM PUBLIC;

GRANT USAGE ON SCHEMA examora_key TO examora_teachers;

CREATE TABLE IF NOT EXISTS public.published_tests (
    id bigint GENERATED ALWAYS AS IDENTITY PRIMARY KEY,
    file_name text NOT NULL UNIQUE, title text NOT NULL,
    audience text NOT NULL, is_open boolean NOT NULL,
    published_by text NOT NULL);

CREATE TABLE IF NOT EXISTS public.test_versions (
    id bigint GENERATED ALWAYS AS IDENTITY PRIMARY KEY,
    test_id bigint NOT NULL REFERENCES public.published_tests(id) ON DELETE CASCADE,
    version integer NOT NULL, published_utc timestamptz NOT NULL,
    test_sha256 text NOT NULL, question_count integer NOT NULL CHECK (question_count > 0),
    exam_settings text NOT NULL, show_wrong_list boolean NOT NULL,
    UNIQUE (test_id, version));

CREATE TABLE IF NOT EXISTS public.test_questions (
    version_id bigint NOT NULL REFERENCES public.test_versions(id) ON DELETE CASCADE,
    question_number integer NOT NULL, info text NOT NULL, question text NOT NULL,
    answer1 text NOT NULL, answer2 text NOT NULL, answer3 text NOT NULL, answer4 text NOT NULL,
    PRIMARY KEY (version_id, question_number));

CREATE TABLE IF NOT EXISTS examora_key.answer_key (
    version_id bigint NOT NULL REFERENCES public.test_versions(id) ON DELETE CASCADE,
    question_number integer NOT NULL, right_buttons integer[] NOT NULL,
    wrong_entry text NOT NULL,
    PRIMARY KEY (version_id, question_number));

CREATE TABLE IF NOT EXISTS public.runs (
    id uuid PRIMARY KEY,
    version_id bigint NOT NULL REFERENCES public.test_versions(id) ON DELETE CASCADE,
    login text NOT NULL, computer text NOT NULL, pupil_name text NOT NULL,
    started_utc timestamptz NOT NULL, finished_utc timestamptz,
    correct_count integer, mark integer, max_mark integer NOT NULL, wrong_list text,
    marked_times integer NOT NULL);

CREATE TABLE IF NOT EXISTS public.run_answers (
    run_id uuid NOT NULL REFERENCES public.runs(id) ON DELETE CASCADE,
    question_number integer NOT NULL, button integer NOT NULL CHECK (button BETWEEN 1 AND 4),
    answered_utc timestamptz NOT NULL, is_right boolean,
    PRIMARY KEY (run_id, question_number));

CREATE INDEX IF NOT EXISTS runs_by_version ON public.runs (version_id);

-- Exam rules on a server test: the time limit the server judges an early end by, how a run
-- ended and how many runs a pupil may take.
ALTER TABLE public.test_versions ADD COLUMN IF NOT EXISTS time_limit_minutes integer NOT NULL DEFAULT 0;
ALTER TABLE public.test_versions ADD COLUMN IF NOT EXISTS attempts integer NOT NULL DEFAULT 0 CHECK (attempts >= 0);
UPDATE public.test_versions
SET time_limit_minutes = substring(exam_settings FROM 'TimeLimitMinutes=([0-9]+)')::integer
WHERE time_limit_minutes = 0 AND exam_settings ~ 'TimeLimitMinutes=[0-9]+';
ALTER TABLE public.runs ADD COLUMN IF NOT EXISTS run_end text;

CREATE OR REPLACE VIEW public.examora_room AS
    SELECT v.test_id, v.version, x.id AS run_id, x.pupil_name, x.computer, x.login,
           (SELECT count(*) FROM public.run_answers a WHERE a.run_id = x.id)::integer AS answered,
           v.question_count, x.started_utc, x.finished_utc, x.correct_count, x.mark, x.run_end
    FROM public.runs x JOIN public.test_versions v ON v.id = x.version_id;

CREATE OR REPLACE FUNCTION examora.may_take(p_audience text) RETURNS boolean
LANGUAGE sql STABLE SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $f$
    SELECT p_audience = '' OR EXISTS (
        SELECT 1 FROM pg_catalog.pg_roles r
        WHERE r.rolname = p_audience AND pg_catalog.pg_has_role(session_user, r.oid, 'MEMBER'))
$f$;

CREATE OR REPLACE FUNCTION examora.open_tests()
RETURNS TABLE (test_id bigint, title text, version integer, question_count integer)
LANGUAGE sql STABLE SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $f$
    SELECT t.id, t.title, v.version, v.question_count
    FROM public.published_tests t
    JOIN public.test_versions v ON v.test_id = t.id
    WHERE t.is_open AND examora.may_take(t.audience)
      AND v.version = (SELECT max(w.version) FROM public.test_versions w WHERE w.test_id = t.id)
    ORDER BY t.title, t.id
$f$;

CREATE OR REPLACE FUNCTION examora.start_run(p_run uuid, p_test bigint, p_pupil text,
                                                    p_computer text)
RETURNS TABLE (version integer, question_number integer, info text, question text,
               answer1 text, answer2 text, answer3 text, answer4 text, exam_settings text)
LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $f$
#variable_conflict use_column
DECLARE
    v_version bigint;
    v_attempts integer;
    v_login text;
    v_pupil text := left(coalesce(p_pupil, ''), 200);
BEGIN
    SELECT v.id, v.attempts INTO v_version, v_attempts
    FROM public.published_tests t JOIN public.test_versions v ON v.test_id = t.id
    WHERE t.id = p_test AND t.is_open AND examora.may_take(t.audience)
    ORDER BY v.version DESC LIMIT 1;
    IF FOUND AND NOT EXISTS (SELECT 1 FROM public.runs x WHERE x.id = p_run) THEN
        -- A pupil is the login with the name typed; their starts of one test are counted one
        -- at a time, so that two at once cannot both take the last attempt.
        IF v_attempts > 0 THEN
            PERFORM pg_catalog.pg_advisory_xact_lock(p_test::integer,
                pg_catalog.hashtext(session_user || '/' || lower(v_pupil)));
            IF (SELECT count(*) FROM public.runs x JOIN public.test_versions w
                ON w.id = x.version_id WHERE w.test_id = p_test AND x.login = session_user
                AND lower(x.pupil_name) = lower(v_pupil)) >= v_attempts THEN
                RAISE EXCEPTION 'Попытки пройти этот тест закончились: их было %.', v_attempts
                    USING ERRCODE = 'P0001';
            END IF;
        END IF;
        INSERT INTO public.runs (id, version_id, login, computer, pupil_name, started_utc,
                                 max_mark, marked_times)
        VALUES (p_run, v_version, session_user, left(coalesce(p_computer, ''), 200), v_pupil,
                now(), 20, 0)
        ON CONFLICT (id) DO NOTHING;
        IF FOUND THEN
            PERFORM pg_catalog.pg_notify('examora_room', p_test::text);
        END IF;
    END IF;
    -- A run already begun (the same request sent again, or a run taken up after a restart)
    -- keeps its version, even when closed, and is no new attempt.
    SELECT x.version_id, x.login INTO v_version, v_login FROM public.runs x WHERE x.id = p_run;
    IF NOT FOUND THEN
        RAISE EXCEPTION 'Тест закрыт или недоступен этому пользователю.' USING ERRCODE = 'P0001';
    END IF;
    IF v_login <> session_user THEN
        RAISE EXCEPTION 'Этот прогон начат другим пользователем.' USING ERRCODE = '42501';
    END IF;
    RETURN QUERY
        SELECT v.version, q.question_number, q.info, q.question, q.answer1, q.answer2,
               q.answer3, q.answer4, v.exam_settings
        FROM public.test_versions v JOIN public.test_questions q ON q.version_id = v.id
        WHERE v.id = v_version ORDER BY q.question_number;
END
$f$;

CREATE OR REPLACE FUNCTION examora.answer(p_run uuid, p_question integer,
                                                 p_button integer)
RETURNS void
LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $f$
DECLARE
    r record;
BEGIN
    -- Shared with other answers, exclusive of the marking: no answer slips in after it.
    SELECT x.login, x.finished_utc, v.question_count, v.test_id INTO r
    FROM public.runs x JOIN public.test_versions v ON v.id = x.version_id WHERE x.id = p_run
    FOR SHARE OF x;
    IF NOT FOUND OR r.login <> session_user THEN
        RAISE EXCEPTION 'Прогон не найден.' USING ERRCODE = '42501';
    END IF;
    IF p_question < 1 OR p_question > r.question_count OR p_button < 1 OR p_button > 4 THEN
        RAISE EXCEPTION 'Ответа % на вопрос % в этом тесте нет.', p_button, p_question
            USING ERRCODE = '22023';
    END IF;
    IF r.finished_utc IS NULL THEN
        INSERT INTO public.run_answers (run_id, question_number, button, answered_utc)
        VALUES (p_run, p_question, p_button, clock_timestamp()) ON CONFLICT DO NOTHING;
        PERFORM pg_catalog.pg_notify('examora_room', r.test_id::text);
    ELSIF NOT EXISTS (SELECT 1 FROM public.run_answers a
                      WHERE a.run_id = p_run AND a.question_number = p_question) THEN
        RAISE EXCEPTION 'Прогон уже оценён.' USING ERRCODE = 'P0001';
    END IF;
END
$f$;

CREATE OR REPLACE FUNCTION examora.finish_run(p_run uuid)
RETURNS TABLE (correct_count integer, question_count integer, mark integer, max_mark integer,
               wrong_list text)
LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $f$
#variable_conflict use_column
DECLARE
    r record;
    v_answered integer;
    v_correct integer;
    v_wrong text;
BEGIN
    SELECT x.login, x.finished_utc, x.version_id, v.question_count AS n, v.test_id INTO r
    FROM public.runs x JOIN public.test_versions v ON v.id = x.version_id
    WHERE x.id = p_run FOR UPDATE OF x;
    IF NOT FOUND OR r.login <> session_user THEN
        RAISE EXCEPTION 'Прогон не найден.' USING ERRCODE = '42501';
    END IF;
    -- Marked once: the same request sent again reads the stored result.
    IF r.finished_utc IS NULL THEN
        SELECT count(*) INTO v_answered FROM public.run_answers a WHERE a.run_id = p_run;
        IF v_answered < r.n THEN
            RAISE EXCEPTION 'На сервере ответы не на все вопросы (% из %).', v_answered, r.n
                USING ERRCODE = 'P0001';
        END IF;
        UPDATE public.run_answers a SET is_right = (a.button = ANY (k.right_buttons))
        FROM examora_key.answer_key k
        WHERE a.run_id = p_run AND k.version_id = r.version_id
          AND k.question_number = a.question_number;
        SELECT count(*) FILTER (WHERE a.is_right),
               coalesce(string_agg(k.wrong_entry || E'\r\n', '' ORDER BY a.question_number)
                            FILTER (WHERE NOT a.is_right), '')
        INTO v_correct, v_wrong
        FROM public.run_answers a JOIN examora_key.answer_key k
          ON k.version_id = r.version_id AND k.question_number = a.question_number
        WHERE a.run_id = p_run;
        -- The program's own rule: the share of right answers times 20, cut to a whole mark.
        UPDATE public.runs x
        SET finished_utc = now(), correct_count = v_correct,
            mark = least(floor(v_correct::float8 / r.n::float8 * 20.0), 20)::integer,
            wrong_list = v_wrong, marked_times = x.marked_times + 1
        WHERE x.id = p_run;
        PERFORM pg_catalog.pg_notify('examora_room', r.test_id::text);
    END IF;
    RETURN QUERY
        SELECT x.correct_count, v.question_count, x.mark, x.max_mark,
               CASE WHEN v.show_wrong_list THEN x.wrong_list ELSE '' END
        FROM public.runs x JOIN public.test_versions v ON v.id = x.version_id
        WHERE x.id = p_run;
END
$f$;

CREATE OR REPLACE FUNCTION examora.run_answers(p_run uuid)
RETURNS TABLE (question_number integer, button integer)
LANGUAGE plpgsql STABLE SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $f$
#variable_conflict use_column
BEGIN
    -- The pupil's own answers, with nothing of whether they were right.
    IF NOT EXISTS (SELECT 1 FROM public.runs x WHERE x.id = p_run AND x.login = session_user) THEN
        RAISE EXCEPTION 'Прогон не найден.' USING ERRCODE = '42501';
    END IF;
    RETURN QUERY
        SELECT a.question_number, a.button FROM public.run_answers a
        WHERE a.run_id = p_run ORDER BY a.answered_utc, a.question_number;
END
$f$;

CREATE OR REPLACE FUNCTION examora.finish_run(p_run uuid, p_ended_early boolean)
RETURNS TABLE (correct_count integer, question_count integer, mark integer, max_mark integer,
               wrong_list text, run_end text, wrong_keys text)
LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $f$
#variable_conflict use_column
DECLARE
    r record;
    v_answered integer;
    v_correct integer;
    v_wrong text;
    v_end text := 'finished';
BEGIN
    SELECT x.login, x.finished_utc, x.started_utc, x.version_id, v.question_count AS n,
           v.test_id, v.time_limit_minutes AS limit_minutes INTO r
    FROM public.runs x JOIN public.test_versions v ON v.id = x.version_id
    WHERE x.id = p_run FOR UPDATE OF x;
    IF NOT FOUND OR r.login <> session_user THEN
        RAISE EXCEPTION 'Прогон не найден.' USING ERRCODE = '42501';
    END IF;
    -- Marked once: the same request sent again reads the stored result.
    IF r.finished_utc IS NULL THEN
        SELECT count(*) INTO v_answered FROM public.run_answers a WHERE a.run_id = p_run;
        IF v_answered < r.n AND NOT p_ended_early THEN
            RAISE EXCEPTION 'На сервере ответы не на все вопросы (% из %).', v_answered, r.n
                USING ERRCODE = 'P0001';
        END IF;
        -- Ended early: the questions not answered count as wrong. Whether the time was up is
        -- this server's clock's word, not the pupil's computer's.
        IF v_answered < r.n THEN
            v_end := CASE WHEN r.limit_minutes > 0 AND now() >= r.started_utc
                               + make_interval(mins => r.limit_minutes)
                          THEN 'time_up' ELSE 'stopped' END;
        END IF;
        UPDATE public.run_answers a SET is_right = (a.button = ANY (k.right_buttons))
        FROM examora_key.answer_key k
        WHERE a.run_id = p_run AND k.version_id = r.version_id
          AND k.question_number = a.question_number;
        SELECT count(*) FILTER (WHERE a.is_right),
               coalesce(string_agg(k.wrong_entry || E'\r\n', '' ORDER BY a.question_number)
                            FILTER (WHERE NOT a.is_right), '')
        INTO v_correct, v_wrong
        FROM public.run_answers a JOIN examora_key.answer_key k
          ON k.version_id = r.version_id AND k.question_number = a.question_number
        WHERE a.run_id = p_run;
        -- The program's own rule: the share of right answers times 20, cut to a whole mark.
        UPDATE public.runs x
        SET finished_utc = now(), correct_count = v_correct,
            mark = least(floor(v_correct::float8 / r.n::float8 * 20.0), 20)::integer,
            wrong_list = v_wrong, marked_times = x.marked_times + 1, run_end = v_end
        WHERE x.id = p_run;
        PERFORM pg_catalog.pg_notify('examora_room', r.test_id::text);
    END IF;
    RETURN QUERY
        SELECT x.correct_count, v.question_count, x.mark, x.max_mark,
               CASE WHEN v.show_wrong_list THEN x.wrong_list ELSE '' END,
               coalesce(x.run_end, 'finished'),
               -- The right buttons of the questions answered wrongly, which the wrong list
               -- shows anyway, for the pupil's window to write that list in its own order.
               CASE WHEN v.show_wrong_list THEN (
                   SELECT coalesce(string_agg(a.question_number::text || ':'
                                                  || array_to_string(k.right_buttons, ','),
                                              ';' ORDER BY a.question_number), '')
                   FROM public.run_answers a JOIN examora_key.answer_key k
                     ON k.version_id = x.version_id AND k.question_number = a.question_number
                   WHERE a.run_id = p_run AND NOT a.is_right) ELSE '' END
        FROM public.runs x JOIN public.test_versions v ON v.id = x.version_id
        WHERE x.id = p_run;
END
$f$;


REVOKE ALL ON public.published_tests, public.test_versions, public.test_questions, public.runs,
    public.run_answers, public.examora_room, examora_key.answer_key FROM PUBLIC;

GRANT SELECT, INSERT, UPDATE ON public.published_tests, public.runs, public.run_answers
    TO examora_teachers;

GRANT SELECT, INSERT ON public.test_versions, public.test_questions, examora_key.answer_key
    TO examora_teachers;

GRANT SELECT ON public.examora_room TO examora_teachers;

REVOKE ALL ON FUNCTION examora.may_take(text), examora.open_tests(),
    examora.start_run(uuid, bigint, text, text),
    examora.answer(uuid, integer, integer), examora.finish_run(uuid) FROM PUBLIC;

GRANT EXECUTE ON FUNCTION examora.open_tests(),
    examora.start_run(uuid, bigint, text, text),
    examora.answer(uuid, integer, integer), examora.finish_run(uuid)
    TO examora_pupils, examora_teachers;

ALTER FUNCTION examora.may_take(text) OWNER TO examora_teachers;

ALTER FUNCTION examora.open_tests() OWNER TO examora_teachers;

ALTER FUNCTION examora.start_run(uuid, bigint, text, text) OWNER TO examora_teachers;

ALTER FUNCTION examora.answer(uuid, integer, integer) OWNER TO examora_teachers;

ALTER FUNCTION examora.finish_run(uuid) OWNER TO examora_teachers;

REVOKE ALL ON FUNCTION examora.run_answers(uuid), examora.finish_run(uuid, boolean) FROM PUBLIC;

GRANT EXECUTE ON FUNCTION examora.run_answers(uuid), examora.finish_run(uuid, boolean)
    TO examora_pupils, examora_teachers;

ALTER FUNCTION examora.run_answers(uuid) OWNER TO examora_teachers;

ALTER FUNCTION examora.finish_run(uuid, boolean) OWNER TO examora_teachers;

COMMIT;
