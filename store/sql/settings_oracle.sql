-- The settings of the report program that are the database's to decide, not a file's in the
-- operator's program folder: one row per setting. The program creates the table (empty) at
-- start-up when it is missing; run this once where tables are created by script. Its rows are
-- written by the DBA alone; the program reads them every time it needs them and never writes them.
--
-- FourEyes: whether a report must be approved by another user than the one who ran it.
--   yes (also da, 1, true) or no (also ne, 0, false), case and surrounding blanks ignored.
--   No row: no four eyes. Any other value, or two rows of the name, refuses every approval.
--   Each approval records the policy it was given in TEVRA_RUNS.APPROVAL_POLICY.
--
--   INSERT INTO TEVRA_SETTINGS (NAME, VALUE) VALUES ('FourEyes', 'yes');
--   UPDATE TEVRA_SETTINGS SET VALUE = 'no' WHERE NAME = 'FourEyes';

CREATE TABLE TEVRA_SETTINGS (
    NAME            VARCHAR(64) NOT NULL,
    VALUE           VARCHAR(200),
    CONSTRAINT TEVRA_SETTINGS_NAME UNIQUE (NAME)
);
