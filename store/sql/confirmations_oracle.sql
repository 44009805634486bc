-- The confirmations of the report checks' warnings: who confirmed which finding of which report,
-- when, and why it is right. The program creates the table at start-up when it is missing; run this
-- once where tables are created by script. A finding is named by its id (the rule and a digest of
-- its row key, field and values); a later run of the same period takes over a confirmation only
-- when it finds the same id, that is the same row key with the same values (CARRIED_FROM names the
-- report it came from).

CREATE TABLE TEVRA_CONFIRMATIONS (
    IDPOR           NUMBER(19) NOT NULL,
    FINDING_ID      VARCHAR(20) NOT NULL,
    RULE_ID         VARCHAR(10),
    ROW_KEY         VARCHAR(1000),
    FIELD           VARCHAR(10),
    FINDING_VALUE   VARCHAR(200),
    CONFIRMED_BY    VARCHAR(64),
    CONFIRMED_AT    VARCHAR(19),
    COMMENT_TEXT    VARCHAR(2000),
    CARRIED_FROM    NUMBER(19),
    CONSTRAINT TEVRA_CONFIRMATIONS_KEY UNIQUE (IDPOR, FINDING_ID)
);
