#!/usr/bin/python3
# Independent values for the adjusted follow-up fits of pairs of a PLINK
# fileset with a covariate file in PLINK's --covar layout: the logistic
# model class ~ 1 + covariates + g1 + g2 + g1*g2 per sample (statsmodels
# GLM) on the samples called at both loci that have a row with every
# covariate; a non-numeric covariate as indicator columns, the first level
# in sorted order the reference. Prints one C++ table row per pair: n, the
# product term's odds ratio, the standard error of its log, the 1-df
# likelihood-ratio test of the product term, the 3-df test of g1, g2 and
# g1*g2 against the covariates alone, and the design's verdict: singular by
# the matrix rank (numpy), separation by a linear program (scipy linprog),
# else defined (the values are then those of the converged fits).
#   /usr/bin/python3 tests/stats/adjusted_follow_up_reference.py \
#       tests/data/fixtures/ge03d2/cut tests/data/fixtures/ge03d2/cut.covar rs7903146:rs2697133 ...
import os
import sys
import numpy as np
import scipy.stats as st
from scipy.optimize import linprog
import statsmodels.api as sm

# The fileset reader of the plain follow-up statistics, beside this script.
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from pair_follow_up_reference import read_bed  # noqa: E402

def read_covariates(path, ids):
    lines = [l.split() for l in open(path) if l.strip()]
    header, rows = lines[0], {(r[0], r[1]): r[2:] for r in lines[1:]}
    names = header[2:]
    columns = []
    complete = np.array([ids[s] in rows and all(v not in ("NA", "-9") for v in rows[ids[s]]) for s in range(len(ids))])
    for k, name in enumerate(names):
        values = [rows[ids[s]][k] if complete[s] else None for s in range(len(ids))]
        try:
            [float(r[k]) for r in rows.values() if r[k] not in ("NA", "-9")]
            columns.append(np.array([float(v) if v is not None else 0.0 for v in values]))
        except ValueError:
            levels = sorted({v for v in values if v is not None})
            for level in levels[1:]:
                columns.append(np.array([1.0 if v == level else 0.0 for v in values]))
    return np.column_stack(columns), complete

def separated(X, y):
    s = (2 * y - 1)[:, None] * X
    res = linprog(-s.sum(0), A_ub=np.vstack([-s, s]), b_ub=np.concatenate([np.zeros(len(y)), np.ones(len(y))]),
                  bounds=[(None, None)] * X.shape[1], method="highs")
    return res.status == 0 and -res.fun > 1e-7

def fit(X, y):
    return sm.GLM(y, X, family=sm.families.Binomial()).fit(tol=1e-14, maxiter=200)

def main():
    G, y, names, ids = read_bed(sys.argv[1])
    C, complete = read_covariates(sys.argv[2], ids)
    c = C.shape[1]
    for pair in sys.argv[3:]:
        a, b = pair.split(":")
        g1, g2 = G[:, names.index(a)], G[:, names.index(b)]
        keep = complete & (g1 != 3) & (g2 != 3)
        X = np.column_stack([np.ones(keep.sum()), C[keep], g1[keep], g2[keep], g1[keep] * g2[keep]]).astype(float)
        yy = y[keep]
        if np.linalg.matrix_rank(X) < X.shape[1]:
            print('    {"%s", "%s", %d, NAN, NAN, NAN, NAN, "singular"},' % (a, b, keep.sum()))
            continue
        if separated(X, yy):
            print('    {"%s", "%s", %d, NAN, NAN, NAN, NAN, "separation"},' % (a, b, keep.sum()))
            continue
        full, main_effects, alone = fit(X, yy), fit(X[:, :c + 3], yy), fit(X[:, :c + 1], yy)
        p_interaction = st.chi2.sf(max(main_effects.deviance - full.deviance, 0.0), 1)
        p_joint = st.chi2.sf(max(alone.deviance - full.deviance, 0.0), 3)
        print('    {"%s", "%s", %d, %r, %r, %r, %r, "defined"},' % (
            a, b, keep.sum(), float(np.exp(full.params[-1])), float(full.bse[-1]), float(p_interaction),
            float(p_joint)))

main()
