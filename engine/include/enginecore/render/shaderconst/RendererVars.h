#pragma once
// The renderer's table of extern values for the expression language: fixed
// shader options first, then the aliases of the automatic shader constants,
// then (for int names, while enabled) the techniques' histogram values, and
// last the render variables of the same name and type. Names are compared
// byte for byte. One instance serves every parse (g_RendererVars).
//
// The alias rows whose values the material layer computes are answered by
// the evaluator that layer registers for the row (RegisterSemanticEvaluator);
// until it has, the name is unknown (null), never a made-up value.
#include "enginecore/Export.h"
#include "enginecore/expr/Variable.h"

#include <cstdint>

class CTechniquesIni;

class ENGINE_API CRendererVars : public parser::IExternVars {
public:
    parser::extern_eval<bool>* find_bool(const char* name) override;
    parser::extern_eval<int>* find_int(const char* name) override;
    parser::extern_eval<float>* find_float(const char* name) override;
    parser::extern_eval<vec3>* find_vec3(const char* name) override;
    parser::extern_eval<vec4>* find_vec4(const char* name) override;
    parser::extern_eval<mtx44>* find_mtx44(const char* name) override;
    parser::extern_eval<ksl::string>* find_string(const char* name) override;

    /// While on, int names are also looked up among the techniques' histogram
    /// values (set by whoever loads a frame script).
    void EnableHistogramVars(bool on) { m_HistogramVars = on; }
    bool HistogramVarsEnabled() const { return m_HistogramVars; }
    /// The techniques whose histogram values are offered (the material
    /// manager's list; null: none).
    void SetTechniques(CTechniquesIni* techniques) { m_Techniques = techniques; }

    /// The evaluator of a shader-constant row's alias (`T` must be the
    /// alias's type); null clears it.
    template <class T>
    static void RegisterSemanticEvaluator(uint32_t row, parser::extern_eval<T>* evaluator);

private:
    bool m_HistogramVars = false;
    CTechniquesIni* m_Techniques = nullptr;
};

extern template ENGINE_API void CRendererVars::RegisterSemanticEvaluator<int>(uint32_t, parser::extern_eval<int>*);
extern template ENGINE_API void CRendererVars::RegisterSemanticEvaluator<float>(uint32_t, parser::extern_eval<float>*);
extern template ENGINE_API void CRendererVars::RegisterSemanticEvaluator<vec3>(uint32_t, parser::extern_eval<vec3>*);
extern template ENGINE_API void CRendererVars::RegisterSemanticEvaluator<vec4>(uint32_t, parser::extern_eval<vec4>*);
extern template ENGINE_API void CRendererVars::RegisterSemanticEvaluator<mtx44>(uint32_t, parser::extern_eval<mtx44>*);

ENGINE_API extern CRendererVars g_RendererVars;
