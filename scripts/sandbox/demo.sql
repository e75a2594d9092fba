-- The sandbox's demo database: a few related tables with NULLs, Korean text, a BLOB holding
-- a JPEG picture (loaded by sandbox.sh) and foreign keys.
CREATE DATABASE IF NOT EXISTS halvora_demo CHARACTER SET utf8mb4 COLLATE utf8mb4_general_ci;
USE halvora_demo;

CREATE TABLE departments (
  dept_id   INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  name      VARCHAR(60) NOT NULL,
  name_ko   VARCHAR(60) NULL,
  budget    DECIMAL(12,2) NULL
) ENGINE=InnoDB;

CREATE TABLE employees (
  emp_id    INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  dept_id   INT NULL,
  full_name VARCHAR(80) NOT NULL,
  email     VARCHAR(120) NULL,
  hired_on  DATE NULL,
  salary    DECIMAL(10,2) NULL,
  photo     MEDIUMBLOB NULL,
  note      TEXT NULL,
  CONSTRAINT fk_employees_department FOREIGN KEY (dept_id) REFERENCES departments (dept_id)
    ON UPDATE CASCADE ON DELETE SET NULL
) ENGINE=InnoDB;

CREATE TABLE projects (
  project_id INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  title      VARCHAR(100) NOT NULL,
  lead_id    INT NULL,
  started_at DATETIME(3) NULL,
  CONSTRAINT fk_projects_lead FOREIGN KEY (lead_id) REFERENCES employees (emp_id)
) ENGINE=InnoDB;

CREATE TABLE visit_log (
  id        BIGINT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  visited   TIMESTAMP NOT NULL DEFAULT CURRENT_TIMESTAMP,
  page      VARCHAR(200) NOT NULL
) ENGINE=MyISAM;

INSERT INTO departments (name, name_ko, budget) VALUES
  ('Engineering', '개발부', 1250000.00),
  ('Sales', '영업부', 830000.50),
  ('Support', NULL, NULL);

INSERT INTO employees (dept_id, full_name, email, hired_on, salary, note) VALUES
  (1, '김민준', 'minjun.kim@example.com', '2019-03-04', 6200.00, '팀장'),
  (1, 'Ada Park', 'ada.park@example.com', '2021-07-19', 5400.00, NULL),
  (2, '이서연', NULL, '2020-11-02', 4800.25, 'It''s a "quoted" note'),
  (2, 'Liam O''Brien', 'liam@example.com', NULL, NULL, NULL),
  (NULL, '박지호', 'jiho@example.com', '2023-01-09', 3900.00, '부서 배정 전');

INSERT INTO projects (title, lead_id, started_at) VALUES
  ('데이터 이전', 1, '2024-02-01 09:30:00.125'),
  ('Customer portal', 2, NULL),
  ('Quarterly report', NULL, '2024-06-30 18:00:00.000');

INSERT INTO visit_log (page) VALUES ('/'), ('/products'), ('/회사소개');

CREATE VIEW employee_departments AS
  SELECT e.emp_id, e.full_name, d.name AS department, d.name_ko
  FROM employees e LEFT JOIN departments d ON d.dept_id = e.dept_id;
