// SPDX-License-Identifier: GPL-3.0-or-later
#include "journalschema.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

namespace examora {
namespace {

// Step N brings version N-1 to N. SQLite has no uuid, timestamp or boolean types: text in ISO
// form and 0/1 integers sort and compare the same way.
const QStringList& steps(Dialect dialect, int version) {
    static const QStringList sqlite1 = {
        "CREATE TABLE results ("
        " id TEXT PRIMARY KEY,"
        " started_utc TEXT NOT NULL, started_offset INTEGER NOT NULL,"
        " finished_utc TEXT NOT NULL, finished_offset INTEGER NOT NULL,"
        " test_file_name TEXT NOT NULL, test_path TEXT NOT NULL, test_sha256 TEXT NOT NULL,"
        " question_count INTEGER NOT NULL, correct_count INTEGER NOT NULL,"
        " mark INTEGER NOT NULL, max_mark INTEGER NOT NULL, wrong_list TEXT NOT NULL,"
        " login TEXT NOT NULL, computer TEXT NOT NULL, pupil_name TEXT NOT NULL,"
        " program_version TEXT NOT NULL)",
        "CREATE TABLE answers ("
        " result_id TEXT NOT NULL REFERENCES results(id) ON DELETE CASCADE,"
        " question_number INTEGER NOT NULL, button INTEGER NOT NULL, is_right INTEGER NOT NULL,"
        " PRIMARY KEY (result_id, question_number))",
        // Records still to be handed to the server; only the local journal has it.
        "CREATE TABLE outbox ("
        " result_id TEXT PRIMARY KEY REFERENCES results(id) ON DELETE CASCADE)",
    };
    static const QStringList postgres1 = {
        "CREATE TABLE IF NOT EXISTS examora_schema (version integer NOT NULL)",
        "CREATE TABLE IF NOT EXISTS results ("
        " id uuid PRIMARY KEY,"
        " started_utc timestamptz NOT NULL, started_offset integer NOT NULL,"
        " finished_utc timestamptz NOT NULL, finished_offset integer NOT NULL,"
        " test_file_name text NOT NULL, test_path text NOT NULL, test_sha256 text NOT NULL,"
        " question_count integer NOT NULL, correct_count integer NOT NULL,"
        " mark integer NOT NULL, max_mark integer NOT NULL, wrong_list text NOT NULL,"
        " login text NOT NULL, computer text NOT NULL, pupil_name text NOT NULL,"
        " program_version text NOT NULL)",
        "CREATE TABLE IF NOT EXISTS answers ("
        " result_id uuid NOT NULL REFERENCES results(id) ON DELETE CASCADE,"
        " question_number integer NOT NULL, button integer NOT NULL, is_right boolean NOT NULL,"
        " PRIMARY KEY (result_id, question_number))",
    };
    // The journal window lists newest first and filters by test.
    static const QStringList both2 = {
        "CREATE INDEX IF NOT EXISTS results_by_finish ON results (finished_utc)",
        "CREATE INDEX IF NOT EXISTS results_by_test ON results (test_file_name, finished_utc)",
    };
    // Exam mode: how a run ended, its rules and order, where each answer was shown (0 for the
    // file's order, which is what every older record had). Runs in progress are this
    // computer's own, kept whole so that a run cut short can go on.
    static const char openRuns[] = "CREATE TABLE open_runs ("
                                   " id TEXT PRIMARY KEY, used_ms INTEGER NOT NULL,"
                                   " record TEXT NOT NULL)";
    static const QStringList examSqlite = {
        "ALTER TABLE results ADD COLUMN run_end TEXT NOT NULL DEFAULT 'finished'",
        "ALTER TABLE results ADD COLUMN exam_settings TEXT NOT NULL DEFAULT ''",
        "ALTER TABLE results ADD COLUMN order_seed TEXT NOT NULL DEFAULT ''",
        "ALTER TABLE answers ADD COLUMN shown_number INTEGER NOT NULL DEFAULT 0",
        "ALTER TABLE answers ADD COLUMN shown_button INTEGER NOT NULL DEFAULT 0",
        openRuns,
    };
    static const QStringList examPostgres = {
        "ALTER TABLE results ADD COLUMN IF NOT EXISTS run_end text NOT NULL DEFAULT 'finished'",
        "ALTER TABLE results ADD COLUMN IF NOT EXISTS exam_settings text NOT NULL DEFAULT ''",
        "ALTER TABLE results ADD COLUMN IF NOT EXISTS order_seed text NOT NULL DEFAULT ''",
        "ALTER TABLE answers ADD COLUMN IF NOT EXISTS shown_number integer NOT NULL DEFAULT 0",
        "ALTER TABLE answers ADD COLUMN IF NOT EXISTS shown_button integer NOT NULL DEFAULT 0",
    };
    // Each column of the window's table pages in its order, ties by id.
    auto orders = [](const QString& text) {
        return QStringList{
            QStringLiteral("CREATE INDEX IF NOT EXISTS results_by_pupil ON results (%1%2, id)")
                .arg(QLatin1String(kPupilShownSql), text),
            QStringLiteral("CREATE INDEX IF NOT EXISTS results_by_computer ON results "
                           "(computer%1, id)")
                .arg(text),
            QStringLiteral("CREATE INDEX IF NOT EXISTS results_by_test_id ON results "
                           "(test_file_name%1, id)")
                .arg(text),
            QStringLiteral("CREATE INDEX IF NOT EXISTS results_by_share ON results (%1, id)")
                .arg(QLatin1String(kRightShareSql)),
            QStringLiteral("CREATE INDEX IF NOT EXISTS results_by_mark ON results (mark, id)"),
        };
    };
    // Exam mode and the orders came in one version, texts in code-point order.
    static const QStringList sqlite3 = examSqlite + orders(QStringLiteral(" COLLATE NOCASE"));
    static const QStringList postgres3 = examPostgres + orders(QString());
    // Server calls waiting to be made, oldest first, what the server answered to each, and
    // whether the answer has been shown (label: what the window calls it).
    static const QStringList sqlite4 = {
        "CREATE TABLE IF NOT EXISTS server_calls ("
        " seq INTEGER PRIMARY KEY AUTOINCREMENT,"
        " function TEXT NOT NULL, arguments TEXT NOT NULL,"
        " state INTEGER NOT NULL DEFAULT 0, reply TEXT NOT NULL DEFAULT '',"
        " label TEXT NOT NULL DEFAULT '', shown INTEGER NOT NULL DEFAULT 0)",
    };
    // Tests held by the server. The key lies in a schema the pupils cannot use; they reach the
    // rest only through the functions, which run with the teachers' rights, name every object
    // with its schema and take nothing from the caller's search path.
    static const QStringList postgres4 = {
        R"sql(DO $$
BEGIN
    IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = 'examora_pupils') THEN
        CREATE ROLE examora_pupils NOLOGIN;
    END IF;
    IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = 'examora_teachers') THEN
        CREATE ROLE examora_teachers NOLOGIN;
    END IF;
END
$$)sql",
        // What the script has always granted, now also on a journal the program made.
        R"sql(REVOKE ALL ON examora_schema, results, answers FROM PUBLIC)sql",
        R"sql(GRANT SELECT ON examora_schema TO examora_pupils, examora_teachers)sql",
        R"sql(GRANT INSERT ON results, answers TO examora_pupils)sql",
        R"sql(GRANT SELECT, DELETE ON results, answers TO examora_teachers)sql",
        R"sql(CREATE SCHEMA IF NOT EXISTS examora AUTHORIZATION examora_teachers)sql",
        R"sql(REVOKE ALL ON SCHEMA examora FROM PUBLIC)sql",
        R"sql(GRANT USAGE ON SCHEMA examora TO examora_pupils, examora_teachers)sql",
        R"sql(CREATE SCHEMA IF NOT EXISTS examora_key)sql",
        R"sql(REVOKE ALL ON SCHEMA examora_key FROM PUBLIC)sql",
        R"sql(GRANT USAGE ON SCHEMA examora_key TO examora_teachers)sql",
        R"sql(CREATE TABLE IF NOT EXISTS public.published_tests (
    id bigint GENERATED ALWAYS AS IDENTITY PRIMARY KEY,
    file_name text NOT NULL UNIQUE, title text NOT NULL,
    audience text NOT NULL, is_open boolean NOT NULL,
    published_by text NOT NULL))sql",
        R"sql(CREATE TABLE IF NOT EXISTS public.test_versions (
    id bigint GENERATED ALWAYS AS IDENTITY PRIMARY KEY,
    test_id bigint NOT NULL REFERENCES public.published_tests(id) ON DELETE CASCADE,
    version integer NOT NULL, published_utc timestamptz NOT NULL,
    test_sha256 text NOT NULL, question_count integer NOT NULL CHECK (question_count > 0),
    exam_settings text NOT NULL, show_wrong_list boolean NOT NULL,
    UNIQUE (test_id, version)))sql",
        R"sql(CREATE TABLE IF NOT EXISTS public.test_questions (
    version_id bigint NOT NULL REFERENCES public.test_versions(id) ON DELETE CASCADE,
    question_number integer NOT NULL, info text NOT NULL, question text NOT NULL,
    answer1 text NOT NULL, answer2 text NOT NULL, answer3 text NOT NULL, answer4 text NOT NULL,
    PRIMARY KEY (version_id, question_number)))sql",
        R"sql(CREATE TABLE IF NOT EXISTS examora_key.answer_key (
    version_id bigint NOT NULL REFERENCES public.test_versions(id) ON DELETE CASCADE,
    question_number integer NOT NULL, right_buttons integer[] NOT NULL,
    wrong_entry text NOT NULL,
    PRIMARY KEY (version_id, question_number)))sql",
        R"sql(CREATE TABLE IF NOT EXISTS public.runs (
    id uuid PRIMARY KEY,
    version_id bigint NOT NULL REFERENCES public.test_versions(id) ON DELETE CASCADE,
    login text NOT NULL, computer text NOT NULL, pupil_name text NOT NULL,
    started_utc timestamptz NOT NULL, finished_utc timestamptz,
    correct_count integer, mark integer, max_mark integer NOT NULL, wrong_list text,
    marked_times integer NOT NULL))sql",
        R"sql(CREATE TABLE IF NOT EXISTS public.run_answers (
    run_id uuid NOT NULL REFERENCES public.runs(id) ON DELETE CASCADE,
    question_number integer NOT NULL, button integer NOT NULL CHECK (button BETWEEN 1 AND 4),
    answered_utc timestamptz NOT NULL, is_right boolean,
    PRIMARY KEY (run_id, question_number)))sql",
        R"sql(CREATE INDEX IF NOT EXISTS runs_by_version ON public.runs (version_id))sql",
        R"sql(CREATE OR REPLACE VIEW public.examora_room AS
    SELECT v.test_id, v.version, x.id AS run_id, x.pupil_name, x.computer, x.login,
           (SELECT count(*) FROM public.run_answers a WHERE a.run_id = x.id)::integer AS answered,
           v.question_count, x.started_utc, x.finished_utc, x.correct_count, x.mark
    FROM public.runs x JOIN public.test_versions v ON v.id = x.version_id)sql",
        R"sql(CREATE OR REPLACE FUNCTION examora.may_take(p_audience text) RETURNS boolean
LANGUAGE sql STABLE SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $f$
    SELECT p_audience = '' OR EXISTS (
        SELECT 1 FROM pg_catalog.pg_roles r
        WHERE r.rolname = p_audience AND pg_catalog.pg_has_role(session_user, r.oid, 'MEMBER'))
$f$)sql",
        R"sql(CREATE OR REPLACE FUNCTION examora.open_tests()
RETURNS TABLE (test_id bigint, title text, version integer, question_count integer)
LANGUAGE sql STABLE SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $f$
    SELECT t.id, t.title, v.version, v.question_count
    FROM public.published_tests t
    JOIN public.test_versions v ON v.test_id = t.id
    WHERE t.is_open AND examora.may_take(t.audience)
      AND v.version = (SELECT max(w.version) FROM public.test_versions w WHERE w.test_id = t.id)
    ORDER BY t.title, t.id
$f$)sql",
        R"sql(CREATE OR REPLACE FUNCTION examora.start_run(p_run uuid, p_test bigint, p_pupil text,
                                                    p_computer text)
RETURNS TABLE (version integer, question_number integer, info text, question text,
               answer1 text, answer2 text, answer3 text, answer4 text, exam_settings text)
LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $f$
#variable_conflict use_column
DECLARE
    v_version bigint;
    v_login text;
BEGIN
    SELECT v.id INTO v_version
    FROM public.published_tests t JOIN public.test_versions v ON v.test_id = t.id
    WHERE t.id = p_test AND t.is_open AND examora.may_take(t.audience)
    ORDER BY v.version DESC LIMIT 1;
    IF FOUND THEN
        INSERT INTO public.runs (id, version_id, login, computer, pupil_name, started_utc,
                                 max_mark, marked_times)
        VALUES (p_run, v_version, session_user, left(coalesce(p_computer, ''), 200),
                left(coalesce(p_pupil, ''), 200), now(), 20, 0)
        ON CONFLICT (id) DO NOTHING;
        IF FOUND THEN
            PERFORM pg_catalog.pg_notify('examora_room', p_test::text);
        END IF;
    END IF;
    -- A run already begun (the same request sent again) keeps its version, even when closed.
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
$f$)sql",
        R"sql(CREATE OR REPLACE FUNCTION examora.answer(p_run uuid, p_question integer,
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
$f$)sql",
        R"sql(CREATE OR REPLACE FUNCTION examora.finish_run(p_run uuid)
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
$f$)sql",
        R"sql(REVOKE ALL ON public.published_tests, public.test_versions, public.test_questions, public.runs,
    public.run_answers, public.examora_room, examora_key.answer_key FROM PUBLIC)sql",
        R"sql(GRANT SELECT, INSERT, UPDATE ON public.published_tests, public.runs, public.run_answers
    TO examora_teachers)sql",
        R"sql(GRANT SELECT, INSERT ON public.test_versions, public.test_questions, examora_key.answer_key
    TO examora_teachers)sql",
        R"sql(GRANT SELECT ON public.examora_room TO examora_teachers)sql",
        R"sql(REVOKE ALL ON FUNCTION examora.may_take(text), examora.open_tests(),
    examora.start_run(uuid, bigint, text, text),
    examora.answer(uuid, integer, integer), examora.finish_run(uuid) FROM PUBLIC)sql",
        R"sql(GRANT EXECUTE ON FUNCTION examora.open_tests(),
    examora.start_run(uuid, bigint, text, text),
    examora.answer(uuid, integer, integer), examora.finish_run(uuid)
    TO examora_pupils, examora_teachers)sql",
        R"sql(ALTER FUNCTION examora.may_take(text) OWNER TO examora_teachers)sql",
        R"sql(ALTER FUNCTION examora.open_tests() OWNER TO examora_teachers)sql",
        R"sql(ALTER FUNCTION examora.start_run(uuid, bigint, text, text) OWNER TO examora_teachers)sql",
        R"sql(ALTER FUNCTION examora.answer(uuid, integer, integer) OWNER TO examora_teachers)sql",
        R"sql(ALTER FUNCTION examora.finish_run(uuid) OWNER TO examora_teachers)sql",
    };
    // Exam rules on a server test: the time limit the server judges an early end by, how a
    // run ended, how many runs a pupil may take, and a pupil's own answers to a run taken up
    // again after a restart.
    static const QStringList postgres5 = {
        R"sql(ALTER TABLE public.test_versions ADD COLUMN IF NOT EXISTS time_limit_minutes integer NOT NULL DEFAULT 0)sql",
        R"sql(ALTER TABLE public.test_versions ADD COLUMN IF NOT EXISTS attempts integer NOT NULL DEFAULT 0 CHECK (attempts >= 0))sql",
        R"sql(UPDATE public.test_versions
SET time_limit_minutes = substring(exam_settings FROM 'TimeLimitMinutes=([0-9]+)')::integer
WHERE time_limit_minutes = 0 AND exam_settings ~ 'TimeLimitMinutes=[0-9]+')sql",
        R"sql(ALTER TABLE public.runs ADD COLUMN IF NOT EXISTS run_end text)sql",
        R"sql(CREATE OR REPLACE VIEW public.examora_room AS
    SELECT v.test_id, v.version, x.id AS run_id, x.pupil_name, x.computer, x.login,
           (SELECT count(*) FROM public.run_answers a WHERE a.run_id = x.id)::integer AS answered,
           v.question_count, x.started_utc, x.finished_utc, x.correct_count, x.mark, x.run_end
    FROM public.runs x JOIN public.test_versions v ON v.id = x.version_id)sql",
        R"sql(CREATE OR REPLACE FUNCTION examora.start_run(p_run uuid, p_test bigint, p_pupil text,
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
$f$)sql",
        R"sql(CREATE OR REPLACE FUNCTION examora.run_answers(p_run uuid)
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
$f$)sql",
        R"sql(CREATE OR REPLACE FUNCTION examora.finish_run(p_run uuid, p_ended_early boolean)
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
$f$)sql",
        R"sql(REVOKE ALL ON FUNCTION examora.run_answers(uuid), examora.finish_run(uuid, boolean) FROM PUBLIC)sql",
        R"sql(GRANT EXECUTE ON FUNCTION examora.run_answers(uuid), examora.finish_run(uuid, boolean)
    TO examora_pupils, examora_teachers)sql",
        R"sql(ALTER FUNCTION examora.run_answers(uuid) OWNER TO examora_teachers)sql",
        R"sql(ALTER FUNCTION examora.finish_run(uuid, boolean) OWNER TO examora_teachers)sql",
    };
    // The text orders' indexes again, in the Russian order. A server without ICU gets its libc's
    // Russian where it has one, else code points.
    auto russianOrders = [&orders](Dialect d) {
        QStringList redo;
        for (const char* index : {"results_by_pupil", "results_by_computer", "results_by_test_id"})
            redo << QStringLiteral("DROP INDEX IF EXISTS %1").arg(QLatin1String(index));
        const QStringList all = orders(QLatin1String(ShownTextOrder(d)));
        return redo + all.mid(0, 3);
    };
    static const QStringList sqlite6 = russianOrders(Dialect::Sqlite);
    static const QStringList postgres6 = QStringList{R"sql(DO $$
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
END
$$)sql"} + russianOrders(Dialect::Postgres);
    static const QStringList none;
    switch (version) {
    case 1:
        return dialect == Dialect::Sqlite ? sqlite1 : postgres1;
    case 2:
        return both2;
    case 3:
        return dialect == Dialect::Sqlite ? sqlite3 : postgres3;
    case 4:
        return dialect == Dialect::Sqlite ? sqlite4 : postgres4;
    case 5:
        // The local journal has nothing of it.
        return dialect == Dialect::Sqlite ? none : postgres5;
    case 6:
        return dialect == Dialect::Sqlite ? sqlite6 : postgres6;
    default:
        return none;
    }
}

QString describe(const QSqlError& e) {
    const QString text = e.databaseText().isEmpty() ? e.text() : e.databaseText();
    // libpq splits its messages over indented lines; one line reads better in a window.
    return text.simplified();
}

bool execSql(QSqlDatabase& db, const QString& sql, QString* error) {
    QSqlQuery q(db);
    if (q.exec(sql))
        return true;
    if (error)
        *error = describe(q.lastError());
    return false;
}

bool writeVersion(QSqlDatabase& db, Dialect dialect, int version, QString* error) {
    QSqlQuery q(db);
    bool ok = false;
    if (dialect == Dialect::Sqlite) {
        // A pragma takes no parameters; the value is our own integer.
        ok = q.exec(QStringLiteral("PRAGMA user_version = %1").arg(version));
    } else {
        ok = q.exec(QStringLiteral("DELETE FROM examora_schema"));
        if (ok) {
            q.prepare(QStringLiteral("INSERT INTO examora_schema (version) VALUES (?)"));
            q.addBindValue(version);
            ok = q.exec();
        }
    }
    if (!ok && error)
        *error = describe(q.lastError());
    return ok;
}

// A pupil's program never changes the server's schema: the teachers' side upgrades it.
bool mayUpgrade(QSqlDatabase& db, QString* error) {
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral(
            "SELECT r.rolsuper OR EXISTS (SELECT 1 FROM pg_roles t WHERE t.rolname = "
            "'examora_teachers' AND pg_has_role(current_user, t.oid, 'MEMBER')) "
            "FROM pg_roles r WHERE r.rolname = current_user")) ||
        !q.next()) {
        *error = describe(q.lastError());
        return false;
    }
    error->clear();
    return q.value(0).toBool();
}

} // namespace

const char* ShownTextOrder(Dialect dialect) {
    if (dialect == Dialect::Postgres)
        return " COLLATE public.examora_ru";
    return " COLLATE examora_ru";
}

int JournalSchemaVersion(QSqlDatabase& db, Dialect dialect, QString* error) {
    QSqlQuery q(db);
    if (dialect == Dialect::Sqlite) {
        if (!q.exec(QStringLiteral("PRAGMA user_version")) || !q.next()) {
            if (error)
                *error = describe(q.lastError());
            return -1;
        }
        return q.value(0).toInt();
    }
    if (!q.exec(QStringLiteral("SELECT to_regclass('examora_schema') IS NOT NULL")) || !q.next()) {
        if (error)
            *error = describe(q.lastError());
        return -1;
    }
    if (!q.value(0).toBool())
        return 0;
    if (!q.exec(QStringLiteral("SELECT max(version) FROM examora_schema")) || !q.next()) {
        if (error)
            *error = describe(q.lastError());
        return -1;
    }
    return q.value(0).toInt();
}

SchemaOutcome MigrateJournalSchema(QSqlDatabase& db, Dialect dialect, int target) {
    SchemaOutcome out;
    out.foundVersion = JournalSchemaVersion(db, dialect, &out.error);
    if (out.foundVersion < 0)
        return out;
    if (out.foundVersion >= target) {
        out.state =
            out.foundVersion > kJournalSchemaVersion ? SchemaState::Newer : SchemaState::Current;
        return out;
    }
    if (dialect == Dialect::Postgres && !mayUpgrade(db, &out.error)) {
        out.state = out.error.isEmpty() ? SchemaState::Older : SchemaState::Failed;
        return out;
    }
    for (int step = out.foundVersion + 1; step <= target; ++step) {
        // SQLite: IMMEDIATE takes the write lock at once, so two programs starting together
        // cannot both migrate. PostgreSQL: an advisory lock does the same for a whole room.
        const QString begin = dialect == Dialect::Sqlite ? QStringLiteral("BEGIN IMMEDIATE")
                                                         : QStringLiteral("BEGIN");
        if (!execSql(db, begin, &out.error))
            return out;
        bool ok = true;
        if (dialect == Dialect::Postgres)
            ok =
                execSql(db, QStringLiteral("SELECT pg_advisory_xact_lock(1163413838)"), &out.error);
        const int now = ok ? JournalSchemaVersion(db, dialect, &out.error) : -1;
        ok = now >= 0;
        if (ok && now >= step) {
            // Someone else did this step meanwhile.
            execSql(db, QStringLiteral("COMMIT"), nullptr);
            if (now > kJournalSchemaVersion) {
                out.state = SchemaState::Newer;
                out.foundVersion = now;
                return out;
            }
            step = now;
            continue;
        }
        for (const QString& sql : steps(dialect, step)) {
            if (!ok)
                break;
            ok = execSql(db, sql, &out.error);
        }
        if (ok)
            ok = writeVersion(db, dialect, step, &out.error);
        if (ok)
            ok = execSql(db, QStringLiteral("COMMIT"), &out.error);
        if (!ok) {
            execSql(db, QStringLiteral("ROLLBACK"), nullptr);
            return out;
        }
    }
    out.state = SchemaState::Migrated;
    return out;
}

} // namespace examora
